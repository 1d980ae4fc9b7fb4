#include "platform/program_end.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/key_wait.h"
#include "platform/text_screen.h"

namespace marl {
namespace {

struct ProgramState {
  bool stdin_redirected = false;
  bool stdout_redirected = false;
  bool stdin_console = false;
  bool desktop = false;
  std::string explanation;
};

ProgramState program;
// The folder dropped onto the last run's missing-game report, for the next run.
std::optional<std::string> dropped_folder;

constexpr std::string_view kHitAnyKey = "\r\nHit any key to return to system";

enum class ReportWait { kNone, kConsole, kWindow };

// Where the report waits for its key: at the console when both standard input and output
// are it; in the program's own window when started from the desktop; otherwise nowhere.
ReportWait WaitOfReport() {
  if (program.stdin_console && !program.stdout_redirected) return ReportWait::kConsole;
  if (program.desktop) return ReportWait::kWindow;
  return ReportWait::kNone;
}

// Waits on a screen of the window for a key or a close; with `take_drops`, a drop of the
// game or its folder ends the wait too, and with it this run, which then ends with
// `exit_status` for the next one to start there (TakeDroppedFolder).
void WaitInWindow(bool take_drops, int exit_status) {
  Host& host = CurrentHost();
  if (!take_drops) {
    DiscardTypedAhead();
    return WaitAnyKey();
  }
  host.AcceptDrops(true);  // before any look at the window's events
  DiscardTypedAhead();
  dropped_folder = WaitAnyKeyOrDrop();
  host.AcceptDrops(false);
  if (dropped_folder) {
    ResetInterruptVectors();
    throw ProgramExit{exit_status};
  }
}

// The report on an 80-column text screen of the window, until a key or a close.
void ShowInWindow(std::string_view report, int exit_status) {
  try {
    SetScreen(ScreenMode::kText, 0, 0);
    SetTextWidth(80);
  } catch (const RuntimeError&) {
    return;  // no window to show it in
  }
  WriteConsole(report);
  if (!program.explanation.empty()) {
    WriteConsole(program.explanation);
    WriteConsole("\r\n");
    if (const std::string hint = CurrentHost().FolderHint(); !hint.empty()) {
      WriteConsole(hint);
      WriteConsole("\r\n");
    }
  }
  WriteConsole(kHitAnyKey);
  // A missing game: a drop of it, or of its folder, starts the editor there, in this window.
  const std::string drop_hint =
      program.explanation.empty() ? std::string() : CurrentHost().DropHint();
  if (!drop_hint.empty()) {
    WriteConsole("\r\n");
    WriteConsole(drop_hint);
  }
  WaitInWindow(!drop_hint.empty(), exit_status);
  RestoreDisplay();
}

// Steps 3 and 4 of the report, shared with the break.
[[noreturn]] void ReportTail(std::string_view report, int exit_status) {
  switch (WaitOfReport()) {
    case ReportWait::kConsole:
      WriteStdout(kHitAnyKey);
      // The short fixed pause before the key: on this platform the key wait itself.
      DiscardTypedAhead();
      WaitAnyKey();
      WriteStdout("\r\n");
      break;
    case ReportWait::kWindow:
      ShowInWindow(report, exit_status);
      break;
    case ReportWait::kNone:
      break;
  }
  EndProgram(exit_status);
}

}  // namespace

std::optional<std::string> TakeDroppedFolder() {
  auto folder = std::move(dropped_folder);
  dropped_folder.reset();
  return folder;
}

void TakeStreamsOf(Host& host) {
  program = ProgramState{host.StdinRedirected(),
                         host.StdoutRedirected(),
                         host.StdinIsConsole(),
                         host.StartedFromDesktop(),
                         {}};
}

bool StdinRedirected() {
  return program.stdin_redirected;
}
bool StdoutRedirected() {
  return program.stdout_redirected;
}

void WriteStdout(std::string_view bytes) {
  CurrentHost().WriteStdout(bytes);
  if (!program.stdout_redirected && DisplayChanged()) {
    WriteConsole(bytes);
    FlushDisplay();
  }
}

void ExplainReport(std::string_view line) {
  program.explanation = line;
  CurrentHost().WriteDiagnostic(line);
  if (const std::string hint = CurrentHost().FolderHint(); !hint.empty())
    CurrentHost().WriteDiagnostic(hint);
}

void ShowStartMessages(std::span<const std::string> lines, int end_status) {
  if (lines.empty() && end_status == 0) return;
  if (WaitOfReport() == ReportWait::kWindow) {
    try {
      SetScreen(ScreenMode::kText, 0, 0);
      SetTextWidth(80);
      for (const std::string& line : lines) {
        WriteConsole(line);
        WriteConsole("\r\n");
      }
      WriteConsole(end_status != 0 ? kHitAnyKey : std::string_view("\r\nHit any key to go on"));
      // A drop of the game or its folder is taken here as on the missing-game report; where
      // the start cannot go on, the screen says so.
      const std::string drop_hint = CurrentHost().DropHint();
      if (end_status != 0 && !drop_hint.empty()) {
        WriteConsole("\r\n");
        WriteConsole(drop_hint);
      }
      WaitInWindow(!drop_hint.empty(), end_status);
    } catch (const RuntimeError&) {
      // no window to show them in: standard error has them
    }
  }
  if (end_status != 0) EndProgram(end_status);
}

void EndProgram(int exit_status) {
  // A signal ends the program as a close does, with the signal in the status.
  if (const int signal = CurrentHost().EndSignal()) exit_status = 128 + signal;
  FlushDisplay();
  if (CurrentMode() == ScreenMode::kText) CurrentHost().KeepTextScreen(TextScreenContents());
  RestoreDisplay();
  ResetInterruptVectors();
  throw ProgramExit{exit_status};
}

void FatalErrorReport(int number, ErrorLocation location) {
  std::string report = "\r\n";
  report += ErrorMessage(number);
  report += " in module ";
  report += kModuleName;
  report += " at address ";
  report += FormatLocation(location);
  report += "\r\n";
  WriteStdout(report);
  CurrentHost().ShowFatalReport(report, WaitOfReport() != ReportWait::kNone);
  ReportTail(report, number);
}

void BreakProgram() {
  WriteStdout("*Break*");
  ReportTail("*Break*", 0);
}

}  // namespace marl
