// The status line the host shows beside the picture: a window's title, a line on the page.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"  // kStatusDash

namespace marl {

// The program starts without a status: the host shows its own name alone.
void StartStatus();
// The new status; handed to the host only when it differs from the last one.
void SetStatus(std::string_view status);
const std::string& CurrentStatus();

}  // namespace marl
