// The browser host: the page's canvas showing the page on view, its keyboard as BIOS keys,
// its pointer for the mouse driver, and a tone for beeps (Emscripten's HTML5 API inside).
#pragma once

#include <memory>

#include "platform/host.h"

namespace marl {

std::unique_ptr<Host> MakeWebHost();

}  // namespace marl
