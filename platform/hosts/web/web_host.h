// The browser host: the page's canvas showing the page on view, its keyboard as BIOS keys,
// its pointer for the mouse driver, and a tone for beeps (Emscripten's HTML5 API inside).
#pragma once

#include <memory>

#include "platform/editor_options.h"
#include "platform/host.h"

namespace marl {

std::unique_ptr<Host> MakeWebHost();

// The editor's options as the page's controls set them now.
EditorOptions PageOptions();

}  // namespace marl
