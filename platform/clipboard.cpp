/*
 * Passes clipboard text to and from the current host, looked up on each call.
 */
#include "platform/clipboard.h"

#include "platform/current_host.h"
#include "platform/host.h"

namespace marl {

void PutClipboard(std::string_view text) {
  CurrentHost().PutClipboardText(text);
}

std::optional<std::string> ReadClipboard() {
  return CurrentHost().ClipboardText();
}

}  // namespace marl
