// The desktop host, for the program's entry point: a window on the desktop (SDL2 inside).
#pragma once

#include <memory>

#include "platform/host.h"

namespace marl {

// `started_from_desktop`: the desktop's launcher started the program (the option
// --desktop), whatever its standard streams are.
std::unique_ptr<Host> MakeDesktopHost(bool started_from_desktop);

}  // namespace marl
