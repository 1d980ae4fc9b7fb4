// The host interface: the only way the platform services reach the machine they run on.
// Four hosts implement it, each in its folder under platform/hosts/: the SDL2 and Win32
// desktop hosts (a window, keyboard and mouse), the browser host and the headless host the
// tests drive.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"
#include "platform/input_queue.h"

namespace marl {

// What the program waits for input in: the main loop's wait for an event, the line editor,
// or anything else (a question, a key to go on, a report).
enum class InputWait { kOther, kEvent, kLine };

// Why a running command was stopped before it ended.
enum class CommandStop { kNone, kClose, kBreak };

// A program to run directly, with no shell between: its name or path, then its arguments,
// each handed over as it is.
struct ProgramCall {
  std::vector<std::string> command;
  // A program named without a folder is looked for on the system's search path, as a
  // command line typed by the user does; otherwise the name is a path as it is.
  bool search_path = false;
};

// How a command started through the host ended.
struct CommandResult {
  bool started = false;
  bool out_of_memory = false;  // only meaningful when !started
  // Only meaningful when !started: the current folder's name is longer than a program can be
  // started in.
  bool folder_name_too_long = false;
  int exit_status = 0;
  CommandStop stopped = CommandStop::kNone;  // the user closed the window or pressed Ctrl-Break
};

inline constexpr std::string_view kProgramName = "marledit";
// What separates the parts of a status line and a window's title: an em dash between blanks.
inline constexpr std::string_view kStatusDash = " \xE2\x80\x94 ";

// A window's title for a status line: the status, a dash and the program's name.
inline std::string WindowTitle(std::string_view status) {
  if (status.empty()) return std::string(kProgramName);
  return std::string(status) + std::string(kStatusDash) + std::string(kProgramName);
}

// A copy of the game the host asks the editor to open, as F3 reads one (the page's import and
// its links): a file of the folder, or with `terrain` heights that are in no file yet, which
// the editor then holds, unsaved, under that name.
struct CopyToOpen {
  std::string name;
  std::vector<std::uint8_t> terrain;  // empty: the file's terrain
};

class Host {
 public:
  virtual ~Host() = default;

  // Display. OpenDisplay is called when the program first leaves the start-up mode;
  // Present whenever the picture on view may have changed; RestoreDisplay at the end.
  // Returns false when no display can show the picture.
  virtual bool OpenDisplay() = 0;
  virtual void Present(const Frame& frame) = 0;
  virtual void RestoreDisplay() = 0;
  // The program ends with this text screen left readable (the no-mouse exit).
  virtual void KeepTextScreen(std::string_view text) = 0;

  // Input. The services hand the host the program's input queue when they install it; the
  // host puts into the queue what its machine reports: keys (those that have no code give
  // nothing), pointer states and closes of the window.
  void ConnectInput(InputQueue& queue) { input_ = &queue; }
  bool InputConnected() const { return input_ != nullptr; }
  // Puts what the machine reported meanwhile into the queue, without waiting. The keyboard
  // calls it at each poll.
  virtual void ReadInput() = 0;
  // Called when a poll found nothing: returns at once if input is waiting; while a button
  // is held, sleeps until the next display frame or input; otherwise sleeps until input.
  virtual void WaitForInput() = 0;
  // The program's waits for input are now `wait` (kOther until it says otherwise); a host
  // may treat keys by it or show it.
  virtual void WaitingIn(InputWait wait) { (void)wait; }
  // What the line the program reads next asks for ("Name", "Height"); a page labels its
  // text field so.
  virtual void PromptAsks(std::string_view asks) { (void)asks; }

  // Pointing device.
  virtual bool HasPointer() const = 0;
  // The pointer's drawing level changed (visible at level 0).
  virtual void PointerVisible(bool visible) = 0;

  virtual void Beep() = 0;

  // The status line: what the program holds and where the pointer is, in UTF-8. A window
  // shows it in its title (WindowTitle), a page in a line of its own; the host puts the
  // latest one up at most once a displayed frame.
  virtual void ShowStatus(std::string_view status) { (void)status; }
  // The picture is in a desktop window, which has keys of its own (Alt+Enter and F11 for
  // fullscreen) and a close button.
  virtual bool IsDesktopWindow() const { return false; }
  // Drops onto the window, while the program accepts them (the missing-game report): the
  // game's folder a drop named (a folder, or vandrel2.exe in it), taken once; a drop of
  // anything else is refused. DropHint says so under the report; empty where nothing can be
  // dropped.
  virtual std::string DropHint() const { return {}; }
  virtual void AcceptDrops(bool accept) { (void)accept; }
  virtual std::optional<std::string> TakeDrop() { return std::nullopt; }
  // The copy asked for since it was last taken, if any; the main loop's wait takes it, and
  // WaitForInput returns at once while one waits there.
  virtual std::optional<CopyToOpen> TakeCopyToOpen() { return std::nullopt; }
  // A Shift key is held now, as far as the input read so far tells.
  virtual bool ShiftHeld() const { return false; }
  // The system clipboard as UTF-8 text: put there, and read back (nothing when it holds no
  // text or the system refused; a host says a refusal where the user sees it).
  virtual void PutClipboardText(std::string_view text) { (void)text; }
  virtual std::optional<std::string> ClipboardText() { return std::nullopt; }

  // Standard streams of the program. Standard input is redirected when it carries keys
  // someone sent on purpose (a file or a pipe); standard output when it is not the console.
  virtual bool StdinRedirected() const = 0;
  virtual bool StdoutRedirected() const = 0;
  // Standard input is the console: only then does the report wait for a key there.
  virtual bool StdinIsConsole() const { return !StdinRedirected(); }
  // Started from a desktop menu (or with no terminal, file or pipe on any standard stream):
  // the report then also shows in the program's own window and waits for a key there.
  virtual bool StartedFromDesktop() const { return false; }
  // One line for the user beside the report, saying what to do.
  virtual void WriteDiagnostic(std::string_view line) { (void)line; }
  // How the user points the program at another folder, said under that line; empty when
  // the host has no way.
  virtual std::string FolderHint() const { return {}; }
  // The number of the signal that asked the program to end, 0 while none came. Once one
  // came, the program counts the window as closed, and every wait returns.
  virtual int EndSignal() const { return 0; }
  // One byte of standard input, or nullopt at its end.
  virtual std::optional<std::uint8_t> ReadStdinByte() = 0;
  virtual void WriteStdout(std::string_view bytes) = 0;

  // A fatal report has been written to standard output; the desktop also shows it where a
  // user will see it. `waits_for_key` tells whether the report then waits for a key.
  virtual void ShowFatalReport(std::string_view text, bool waits_for_key) = 0;

  // Whether Spawn can start programs at all.
  virtual bool StartsPrograms() const { return true; }
  // Runs a program directly (no shell) until its process ends, handing what it writes to
  // `output` as it comes. The window stays live meanwhile; a close or Ctrl-Break stops the
  // program with its whole process group.
  virtual CommandResult Spawn(const ProgramCall& call,
                              const std::function<void(std::string_view)>& output) = 0;

 protected:
  // The program's input queue; there once the host is installed.
  InputQueue& input_queue() const { return *input_; }

 private:
  InputQueue* input_ = nullptr;
};

}  // namespace marl
