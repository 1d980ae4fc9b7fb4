// The 4:3 look done by the processor (see picture_fit.h): the picture enlarged on each axis
// by whole steps by nearest neighbour, then scaled linearly onto the 4:3 rectangle, as two
// taps for each column and each row of the rectangle. The SDL host's window surface, the
// Win32 window and the screenshot tool all draw it so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/hosts/desktop/picture_fit.h"

namespace marl {

// The two picture pixels a column or row of the rectangle lies between, and the weight of
// the second (0..256).
struct ScaleTap {
  int first = 0;
  int second = 0;
  std::uint32_t weight = 0;
};

// For each of `target` positions, the two of the enlarged positions (`source` pixels of
// `step` each) that the linear scaling samples at its centre, as source pixels.
void LinearTaps(int target, int source, int step, std::vector<ScaleTap>& taps);

// a and b, 0xAARRGGBB, mixed with `weight`/256 of b; opaque.
std::uint32_t BlendArgb(std::uint32_t a, std::uint32_t b, std::uint32_t weight);

// The whole `width` x `height` 0xAARRGGBB picture in the 4:3 look on a rectangle of
// `target_width` x `target_height` (one that FitPicture gives), rows top to bottom.
std::vector<std::uint32_t> FourThreePicture(std::span<const std::uint32_t> argb, int width,
                                            int height, int target_width, int target_height);

// The 4:3 look kept up to date part by part, for a window that shows it: only the part of the
// rectangle that the changed part of the picture reaches is written, and it comes out exactly
// as FourThreePicture gives the whole.
class FourThreeScale {
 public:
  // The part of the rectangle that Scale wrote: rows top..bottom, columns left..right.
  struct Band {
    int top = 0;
    int bottom = -1;  // nothing written when bottom < top
    int left = 0;
    int right = -1;
  };

  // Scales the part of `argb` (width x height 0xAARRGGBB pixels) that changed, rows
  // first..last and columns left..right, into the rectangle of `fit` at `out`, `stride`
  // pixels from one rectangle row to the next. A new picture size or rectangle scales it all.
  Band Scale(const std::uint32_t* argb, int width, int height, int first, int last, int left,
             int right, const PictureFit& fit, std::uint32_t* out, std::size_t stride);

 private:
  int width_ = 0;
  int height_ = 0;
  PictureFit fit_{0, 0, 0, 0, 0, 0};
  std::vector<ScaleTap> columns_;
  std::vector<ScaleTap> rows_;
  std::vector<std::uint32_t> across_;  // each picture row scaled across
};

}  // namespace marl
