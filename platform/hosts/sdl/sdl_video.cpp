#include "platform/hosts/sdl/sdl_video.h"

#include <SDL.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/hosts/sdl/x11_errors.h"

namespace marl {
namespace {

// The video drivers that show a window to a user; SDL falls back to others (offscreen,
// the Linux console) that show nothing on a desktop.
bool ShowsAWindow(std::string_view driver) {
  return driver == "x11" || driver == "wayland";
}

// How long a display that may be there is given to answer.
constexpr auto kDisplayPatience = std::chrono::seconds(3);
constexpr auto kDisplayRetry = std::chrono::milliseconds(100);

// False only when the display named is certainly not there: a local X display ":N" whose
// socket does not exist. Anything else (a remote or Wayland display) may answer later.
bool DisplayMayAnswer(const char* x_display, const char* wayland_display) {
  if (wayland_display && *wayland_display) return true;
  if (!x_display) return false;
  std::string_view name = x_display;
  if (name.starts_with("unix:")) name.remove_prefix(4);
  if (!name.starts_with(':')) return true;
  name.remove_prefix(1);
  const std::string number(name.substr(0, name.find('.')));
  struct stat info {};
  return ::stat(("/tmp/.X11-unix/X" + number).c_str(), &info) == 0;
}

}  // namespace

bool StartVideo() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool driver_chosen = chosen && *chosen;
  const char* x_display = std::getenv("DISPLAY");
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  if (!driver_chosen && !(x_display && *x_display) && !(wayland_display && *wayland_display)) {
    std::fprintf(stderr, "marledit: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    return false;
  }
  // Only the drivers of the displays named: no offscreen or console fallback.
  if (!driver_chosen)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, !(wayland_display && *wayland_display) ? "x11"
                                      : !(x_display && *x_display)           ? "wayland"
                                                                             : "wayland,x11");
  // Before SDL's X11 driver starts: it puts back the handler it found when it ends, which is
  // when a late complaint about a window already destroyed may still arrive.
  ForgiveEventsToGoneWindows();
  bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  // A server that is there but busy, or starting over after its last client left, turns
  // connections away for a moment: try again for a while before giving up on it.
  if (!started && !driver_chosen && DisplayMayAnswer(x_display, wayland_display)) {
    const auto until = std::chrono::steady_clock::now() + kDisplayPatience;
    while (!started && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(kDisplayRetry);
      started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
  }
  if (!started || (!driver_chosen && !ShowsAWindow(SDL_GetCurrentVideoDriver()))) {
    if (driver_chosen)
      std::fprintf(stderr, "marledit: no display: %s\n", SDL_GetError());
    else
      std::fprintf(stderr, "marledit: no display: cannot reach the display %s\n",
                   x_display && *x_display ? x_display : wayland_display);
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  return true;
}

}  // namespace marl
