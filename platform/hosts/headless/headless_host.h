// A host without a window, for tests and benchmarks: scripted keys and pointer states,
// frames, beeps and standard output kept in memory.
#pragma once

#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace marl {

// The browser build starts no programs, as the browser does not: its commands run in the
// program itself. Nor do the tests of a cross build under qemu-user, which cannot start the
// target's programs.
#if defined(__EMSCRIPTEN__) || defined(MARL_TESTS_UNDER_EMULATOR)
inline constexpr bool kHeadlessStartsPrograms = false;
#else
inline constexpr bool kHeadlessStartsPrograms = true;
#endif

class HeadlessHost : public Host {
 public:
  // Script. Each input is handed over at a keyboard poll once everything scripted before
  // it was taken, as a user acts after seeing the last result; `Together` hands the next
  // input over with the one before it (a key pressed while a button is held).
  HeadlessHost& Key(std::uint8_t ch, std::uint8_t scan = 0);
  HeadlessHost& Scan(std::uint8_t scan) { return Key(0, scan); }
  HeadlessHost& Text(std::string_view text);               // one key per character
  HeadlessHost& Pointer(int buttons, int x, int y);        // x in pixel columns
  HeadlessHost& PointerUnits(int buttons, int x2, int y);  // x in driver units
  HeadlessHost& Click(int x, int y);                       // left press and release at one place
  HeadlessHost& Away();                                    // the pointer leaves the window
  HeadlessHost& Close();                                   // the window's close button
  HeadlessHost& Together();
  HeadlessHost& Shift(bool held);  // a Shift key goes down or up, before the next input

  bool has_pointer = true;
  bool display_available = true;
  bool stdin_redirected = false;
  bool stdout_redirected = false;
  bool stdin_console = true;  // when not redirected
  bool started_from_desktop = false;
  bool desktop_window = false;
  bool shift_held = false;               // as the script's Shift left it
  std::optional<std::string> clipboard;  // the system clipboard's text
  std::string drop_hint;                 // what the host says under the missing-game report
  std::deque<std::string> drops;         // folders dropped, taken while drops are accepted
  bool accepting_drops = false;
  bool starts_programs = kHeadlessStartsPrograms;
  int end_signal = 0;  // a signal that comes once the script has run out
  std::deque<std::uint8_t> stdin_bytes;

  // What the program did.
  std::string stdout_text;
  int beeps = 0;
  InputWait waiting = InputWait::kOther;  // what the program waits for input in now
  int frames = 0;
  int display_opened = 0;
  int display_restored = 0;
  bool pointer_visible = false;
  bool ended_by_exhausted_script = false;
  Frame last_frame{};
  std::vector<std::uint8_t> last_pixels;
  std::string kept_text_screen;
  std::string fatal_report;
  std::vector<std::string> statuses;  // every status line handed over, in order
  std::string diagnostics;
  std::vector<std::string> commands;  // tails handed to the interpreter
  std::vector<ProgramCall> calls;     // every program run, with its arguments
  std::string last_program;
  // Called each time a key is about to be taken (a key waits when the keyboard is read), to
  // look at the screen the user sees then.
  std::function<void()> before_key;
  // Asked at each turn of a running command: true closes the window then.
  std::function<bool()> close_while_running;
  int command_turns = 0;  // turns the program took while commands ran

  bool OpenDisplay() override {
    ++display_opened;
    return display_available;
  }
  void Present(const Frame& frame) override;
  void RestoreDisplay() override { ++display_restored; }
  void KeepTextScreen(std::string_view text) override { kept_text_screen = text; }
  void ReadInput() override;
  void WaitForInput() override;
  void WaitingIn(InputWait wait) override { waiting = wait; }
  bool HasPointer() const override { return has_pointer; }
  void PointerVisible(bool visible) override { pointer_visible = visible; }
  void Beep() override { ++beeps; }
  void ShowStatus(std::string_view status) override { statuses.emplace_back(status); }
  bool IsDesktopWindow() const override { return desktop_window; }
  bool ShiftHeld() const override { return shift_held; }
  void PutClipboardText(std::string_view text) override { clipboard = std::string(text); }
  std::optional<std::string> ClipboardText() override { return clipboard; }
  std::string DropHint() const override { return drop_hint; }
  void AcceptDrops(bool accept) override { accepting_drops = accept; }
  std::optional<std::string> TakeDrop() override {
    if (!accepting_drops || drops.empty()) return std::nullopt;
    std::string folder = std::move(drops.front());
    drops.pop_front();
    return folder;
  }
  bool StdinRedirected() const override { return stdin_redirected; }
  bool StdoutRedirected() const override { return stdout_redirected; }
  bool StdinIsConsole() const override { return stdin_console && !stdin_redirected; }
  bool StartedFromDesktop() const override { return started_from_desktop; }
  void WriteDiagnostic(std::string_view line) override {
    diagnostics += line;
    diagnostics += '\n';
  }
  int EndSignal() const override { return signalled_ ? end_signal : stuck_ ? SIGTERM : 0; }
  std::optional<std::uint8_t> ReadStdinByte() override;
  void WriteStdout(std::string_view bytes) override { stdout_text += bytes; }
  void ShowFatalReport(std::string_view text, bool) override { fatal_report = text; }
  bool StartsPrograms() const override { return starts_programs; }
  CommandResult Spawn(const ProgramCall& call,
                      const std::function<void(std::string_view)>& output) override;

  // Everything scripted was handed over and taken.
  bool ScriptDone() const;

 private:
  enum class Kind { kKey, kPointer, kClose, kShift };
  struct Item {
    Kind kind;
    KeyResult key;
    PointerState pointer;
    bool together;
  };
  HeadlessHost& Add(Item item);
  void Release();

  std::deque<Item> script_;
  PointerState script_pointer_{};  // the last state scripted
  bool next_together_ = false;
  bool signalled_ = false;
  bool stuck_ = false;
  int idle_turns_ = 0;
};

}  // namespace marl
