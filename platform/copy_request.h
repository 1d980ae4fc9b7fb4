// The copy of the game the host asks the editor to open (the page's import and its links).
#pragma once

#include <optional>

#include "platform/host.h"

namespace marl {

// Taken once; nothing when none was asked for.
std::optional<CopyToOpen> TakeCopyToOpen();

}  // namespace marl
