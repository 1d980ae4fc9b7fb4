// The 4:3 look done by the processor (see picture_fit.h): the picture enlarged on each axis
// by whole steps by nearest neighbour, then scaled linearly onto the 4:3 rectangle, as two
// taps for each column and each row of the rectangle. The SDL host's window surface and the
// screenshot tool both draw it so.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

}  // namespace marl
