/*
 * Asks the X server for the pointer over SDL's own display connection, in one round trip, so both
 * positions belong to the same moment.
 */
#include "platform/hosts/sdl/x11_pointer.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace marl {

std::optional<ServerPointer> PointerNow(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo reads this version first and fails if it is not set.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  Window root = 0;
  Window child = 0;
  ServerPointer pointer;
  unsigned int buttons = 0;
  if (!XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &pointer.screen_x,
                     &pointer.screen_y, &pointer.x, &pointer.y, &buttons))
    return std::nullopt;
  return pointer;
}

}  // namespace marl
