// Where the picture sits in a window and how a window position maps back onto it, for both
// pixel shapes. Square pixels: the largest whole-number scale that fits, centred. 4:3: the
// largest 4:3 rectangle that fits, centred; the picture is first enlarged by the largest
// whole number on each axis that the rectangle holds (nearest neighbour), then scaled
// linearly to the rectangle, so that exact multiples (x5 across, x6 down in 1600x1200) stay
// crisp. Either way the picture never shrinks below one step and overhangs a smaller window.
#pragma once

#include <algorithm>

#include "platform/frame.h"
#include "platform/hosts/desktop/desktop_options.h"

namespace marl {

inline constexpr int kFourThreeHeight = kScreenWidth * 3 / 4;  // a 4:3 picture as wide

struct PictureFit {
  int x = 0;  // the picture's rectangle in the window; x and y negative when it overhangs
  int y = 0;
  int width = kScreenWidth;
  int height = kScreenHeight;
  int across = 1;  // the whole-number enlargement of each axis before the linear scaling
  int down = 1;
  friend bool operator==(const PictureFit&, const PictureFit&) = default;
};

// The rectangle for a `source_width` x `source_height` picture (320x200, or 640x200 for the
// text screen) in a window of that size.
constexpr PictureFit FitPicture(int window_width, int window_height, Aspect aspect,
                                int source_width = kScreenWidth,
                                int source_height = kScreenHeight) {
  PictureFit fit;
  if (aspect == Aspect::kSquare) {
    const int scale =
        std::max(1, std::min(window_width / kScreenWidth, window_height / kScreenHeight));
    fit.width = kScreenWidth * scale;
    fit.height = kScreenHeight * scale;
  } else {
    const bool width_decides = window_width * 3 <= window_height * 4;
    fit.width = std::max(kScreenWidth, width_decides ? window_width : window_height * 4 / 3);
    fit.height = std::max(kFourThreeHeight, width_decides ? window_width * 3 / 4 : window_height);
  }
  fit.x = (window_width - fit.width) / 2;
  fit.y = (window_height - fit.height) / 2;
  fit.across = std::max(1, fit.width / source_width);
  fit.down = std::max(1, fit.height / source_height);
  return fit;
}

// A window position as a pixel of the 320x200 picture, rounding down; outside the picture
// gives values outside 0..319 / 0..199, which the mouse driver clamps.
constexpr int PictureColumn(const PictureFit& fit, int window_x) {
  const int offset = (window_x - fit.x) * kScreenWidth;
  return offset >= 0 ? offset / fit.width : -((-offset + fit.width - 1) / fit.width);
}
constexpr int PictureRow(const PictureFit& fit, int window_y) {
  const int offset = (window_y - fit.y) * kScreenHeight;
  return offset >= 0 ? offset / fit.height : -((-offset + fit.height - 1) / fit.height);
}

// The window of `scale` whole steps: 320N x 200N with square pixels, 320N x 240N in 4:3.
constexpr int WindowWidth(int scale) {
  return kScreenWidth * scale;
}
constexpr int WindowHeight(int scale, Aspect aspect) {
  return (aspect == Aspect::kSquare ? kScreenHeight : kFourThreeHeight) * scale;
}

// The largest number of whole steps whose window fits an area, 1 to kMaxWindowScale.
constexpr int LargestScale(int area_width, int area_height, Aspect aspect) {
  return std::clamp(std::min(area_width / WindowWidth(1), area_height / WindowHeight(1, aspect)), 1,
                    kMaxWindowScale);
}

}  // namespace marl
