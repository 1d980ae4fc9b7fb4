#include "platform/key_wait.h"

#include "platform/current_host.h"
#include "platform/display.h"
#include "platform/host.h"

namespace marl {

void DiscardTypedAhead() {
  Host& host = CurrentHost();
  while (host.TakeKey()) {
  }
}

void WaitAnyKey() {
  Host& host = CurrentHost();
  for (;;) {
    FlushDisplay();
    if (host.CloseRequested() || host.TakeKey()) return;
    host.WaitForInput();
  }
}

}  // namespace marl
