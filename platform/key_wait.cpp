#include "platform/key_wait.h"

#include "platform/current_host.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"

namespace marl {

void DiscardTypedAhead() {
  Host& host = CurrentHost();
  do {
    KeyboardPolled();
  } while (host.TakeKey());
}

std::optional<std::string> WaitAnyKeyOrDrop() {
  Host& host = CurrentHost();
  for (;;) {
    FlushDisplay();
    if (host.CloseRequested()) return std::nullopt;
    KeyboardPolled();
    if (host.TakeKey()) return std::nullopt;
    if (auto folder = host.TakeDrop()) return folder;
    host.WaitForInput();
  }
}

void WaitAnyKey() {
  Host& host = CurrentHost();
  for (;;) {
    FlushDisplay();
    if (host.CloseRequested()) return;
    KeyboardPolled();
    if (host.TakeKey()) return;
    host.WaitForInput();
  }
}

}  // namespace marl
