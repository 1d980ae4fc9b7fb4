/*
 * Hands on the current host's answer and keeps nothing itself.
 */
#include "platform/copy_request.h"

#include "platform/current_host.h"

namespace marl {

std::optional<CopyToOpen> TakeCopyToOpen() {
  return CurrentHost().TakeCopyToOpen();
}

}  // namespace marl
