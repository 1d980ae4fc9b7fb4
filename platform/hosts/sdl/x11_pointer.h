// The pointer as the X server has it, read past SDL: SDL's own idea of its place on the screen
// goes stale when another program moves it, and its place in the window when the window
// changes under it.
#pragma once

#include <optional>

struct SDL_Window;

namespace marl {

struct ServerPointer {
  int screen_x = 0;  // on the screen
  int screen_y = 0;
  int x = 0;  // in the window (outside its size when the pointer is elsewhere)
  int y = 0;
};

// The pointer now, when `window` is an X11 window and the pointer is on its screen.
std::optional<ServerPointer> PointerNow(SDL_Window* window);

}  // namespace marl
