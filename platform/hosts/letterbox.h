// Where the 320x200 picture sits in a window: the largest whole-number scale that fits (at
// least 1), centred, the rest black. A window position maps back to a picture pixel the way
// SDL's logical size does it: offset, then divided by the scale, rounding toward zero.
#pragma once

#include <algorithm>

namespace marl {

struct Letterbox {
  int scale = 1;
  int x = 0;  // picture origin in the window; negative when the window is smaller
  int y = 0;
  int width = 320;
  int height = 200;
  friend bool operator==(const Letterbox&, const Letterbox&) = default;
};

constexpr Letterbox FitPicture(int window_width, int window_height, int picture_width = 320,
                               int picture_height = 200) {
  const int scale =
      std::max(1, std::min(window_width / picture_width, window_height / picture_height));
  const int width = picture_width * scale;
  const int height = picture_height * scale;
  return {scale, (window_width - width) / 2, (window_height - height) / 2, width, height};
}

// A window position (x or y) as a picture pixel; outside the picture gives values outside
// 0..319 / 0..199, which the mouse driver clamps.
constexpr int PicturePixel(int window_position, int origin, int scale) {
  return (window_position - origin) / scale;
}

}  // namespace marl
