// The desktop host, for the program's entry point: a window on the desktop (SDL2 inside).
#pragma once

#include <memory>

#include "platform/host.h"

namespace marl {

std::unique_ptr<Host> MakeDesktopHost();

}  // namespace marl
