/*
 * Loops that take keys straight from the keyboard, calling KeyboardPolled before each ReadKey; the
 * two waits sleep in the host between tries.
 */
#include "platform/key_wait.h"

#include "platform/current_host.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"

namespace marl {

void DiscardTypedAhead() {
  do {
    KeyboardPolled();
  } while (ReadKey());
}

std::optional<std::string> WaitAnyKeyOrDrop() {
  Host& host = CurrentHost();
  for (;;) {
    FlushDisplay();
    // The request is not cleared here, so a later PollKey still finds it.
    if (CloseRequested()) return std::nullopt;
    KeyboardPolled();
    if (ReadKey()) return std::nullopt;
    // Looked at after the keyboard: a waiting key wins and leaves the drop untaken.
    if (auto folder = host.TakeDrop()) return folder;
    host.WaitForInput();
  }
}

void WaitAnyKey() {
  Host& host = CurrentHost();
  for (;;) {
    FlushDisplay();
    if (CloseRequested()) return;
    KeyboardPolled();
    if (ReadKey()) return;
    host.WaitForInput();
  }
}

}  // namespace marl
