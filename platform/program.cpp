#include "platform/program.h"

#include <new>
#include <string>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace marl {
namespace {

struct ProgramState {
  Host* host = nullptr;
  bool stdin_redirected = false;
  bool stdout_redirected = false;
};

ProgramState program;

// Steps 3 and 4 of the report, shared with the break.
[[noreturn]] void ReportTail(int exit_status) {
  if (!program.stdin_redirected && !program.stdout_redirected) {
    WriteStdout("\r\nHit any key to return to system");
    // The short fixed pause before the key: on this platform the key wait itself.
    DiscardTypedAhead();
    WaitAnyKey();
    WriteStdout("\r\n");
  }
  EndProgram(exit_status);
}

}  // namespace

int RunProgram(Host& host, void (*body)()) {
  program = ProgramState{&host, host.StdinRedirected(), host.StdoutRedirected()};
  StartDisplay(host);
  SetCloseQuestion(nullptr);
  ResetInterruptVectors();
  if (host.HasPointer()) InstallMouseDriver(host);
  try {
    try {
      body();
      EndProgram();
    } catch (const RuntimeError& error) {
      FatalErrorReport(error.number, error.location);
    } catch (const std::bad_alloc&) {
      FatalErrorReport(kOutOfMemory, LocationOf(std::source_location::current()));
    }
  } catch (const ProgramExit& end) {
    return end.status;
  }
}

Host& CurrentHost() {
  return *program.host;
}
bool StdinRedirected() {
  return program.stdin_redirected;
}
bool StdoutRedirected() {
  return program.stdout_redirected;
}

void WriteStdout(std::string_view bytes) {
  program.host->WriteStdout(bytes);
  if (!program.stdout_redirected && DisplayChanged()) {
    WriteConsole(bytes);
    FlushDisplay();
  }
}

void EndProgram(int exit_status) {
  FlushDisplay();
  if (CurrentMode() == ScreenMode::kText) program.host->KeepTextScreen(TextScreenContents());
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
  program.host->ShowFatalReport(report, !program.stdin_redirected && !program.stdout_redirected);
  ReportTail(number);
}

void BreakProgram() {
  WriteStdout("*Break*");
  ReportTail(0);
}

}  // namespace marl
