// The desktop host, for the program's entry point: a window on the desktop (SDL2 inside).
#pragma once

#include <memory>

#include "platform/host.h"
#include "platform/hosts/desktop/desktop_options.h"

namespace marl {

std::unique_ptr<Host> MakeDesktopHost(const DesktopOptions& options);

}  // namespace marl
