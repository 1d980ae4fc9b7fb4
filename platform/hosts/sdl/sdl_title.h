// A window's title in any characters, whatever the program's locale.
#pragma once

#include <string>
#include <string_view>

struct SDL_Window;

namespace marl {

// Sets the title of `window` from UTF-8. On X it is written into the window's properties
// directly: SDL converts the title through the C library's locale, which in a program that
// never sets one ("C") garbles anything beyond ASCII and drops the UTF-8 title altogether.
void SetWindowTitle(SDL_Window* window, const std::string& title);

// The title as ISO 8859-1 for the ICCCM's WM_NAME: characters beyond it as the nearest
// ASCII ("-" for dashes) or "?".
std::string Latin1Title(std::string_view utf8);

}  // namespace marl
