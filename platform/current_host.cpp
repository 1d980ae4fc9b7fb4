/*
 * Keeps the installed host and the one input queue; SetCurrentHost must come before every call
 * here except Input.
 */
#include "platform/current_host.h"

#include "platform/host.h"

namespace marl {
namespace {

Host* current_host = nullptr;
InputQueue input;

}  // namespace

void SetCurrentHost(Host& host) {
  // Runs before ConnectInput, while InputConnected still tells of the earlier run.
  if (current_host != &host || !host.InputConnected()) input.Clear();
  current_host = &host;
  host.ConnectInput(input);
}

Host& CurrentHost() {
  return *current_host;
}

InputQueue& Input() {
  return input;
}

std::optional<KeyResult> ReadKey() {
  current_host->ReadInput();
  return input.TakeKey();
}

bool CloseRequested() {
  return input.CloseRequested() || current_host->EndSignal() != 0;
}

}  // namespace marl
