/*
 * Runs a program body on a host and turns its end into an exit status. RunProgram stores the host
 * and options and sets up display, status and interrupts before the body runs, and a ProgramExit
 * carries the status out.
 */
#include "platform/program.h"

#include <new>

#include "platform/current_host.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/status.h"

namespace marl {
namespace {

EditorOptions current_options;

}  // namespace

const EditorOptions& CurrentOptions() {
  return current_options;
}

void SetCurrentOptions(const EditorOptions& options) {
  current_options = options;
}

int RunProgram(Host& host, const std::function<void()>& body, const EditorOptions& options) {
  SetCurrentHost(host);
  SetCurrentOptions(options);
  TakeStreamsOf(host);
  StartDisplay();
  StartStatus();
  SetCloseQuestion(nullptr);
  ResetInterruptVectors();
  if (host.HasPointer()) InstallMouseDriver();
  try {
    try {
      body();
      EndProgram();
    } catch (const RuntimeError& error) {
      // Handlers of one try don't catch what a sibling throws, so a ProgramExit raised from here
      // needs the outer try.
      FatalErrorReport(error.number, error.location);
    } catch (const std::bad_alloc&) {
      FatalErrorReport(kOutOfMemory, LocationOf(std::source_location::current()));
    }
  } catch (const ProgramExit& end) {
    return end.status;
  }
}

}  // namespace marl
