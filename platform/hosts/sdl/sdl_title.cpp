/*
 * Puts a UTF-8 title on a window. SetWindowTitle first goes through SDL, then on X11 overwrites
 * the two name properties itself, using Latin1Title for the older one, which holds one byte per
 * character.
 */
#include "platform/hosts/sdl/sdl_title.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace marl {

std::string Latin1Title(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The mask keeps the lead byte's payload bits and each following byte adds six: C3 A9 gives 3,
    // then 3 * 64 + 0x29 = 0xE9. A sequence cut off at the end of the text is decoded from the
    // bytes there are.
    char32_t code = static_cast<char32_t>(length == 1 ? lead : lead & (0x7F >> length));
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      code =
          (code << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(length);
    if (length == 1 && lead >= 0x80)
      out += '?';  // a stray continuation byte
    else if (code < 0x100)
      out += static_cast<char>(code);
    else if (code >= 0x2010 && code <= 0x2015)
      out += '-';
    else
      out += '?';
  }
  return out;
}

void SetWindowTitle(SDL_Window* window, const std::string& title) {
  SDL_SetWindowTitle(window, title.c_str());
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Under another video driver there is no X display to write to, and SDL's call above stands
  // alone.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  const auto put = [&](Atom property, Atom type, const std::string& bytes) {
    XChangeProperty(display, xwindow, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
  };
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  put(XInternAtom(display, "_NET_WM_NAME", False), utf8_string, title);
  put(XA_WM_NAME, XA_STRING, Latin1Title(title));
  XFlush(display);
#endif
}

}  // namespace marl
