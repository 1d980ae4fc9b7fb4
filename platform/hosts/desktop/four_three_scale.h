// The 4:3 look written by the processor: the picture enlarged by whole steps on each axis by
// nearest neighbour, then scaled linearly onto the 4:3 rectangle, done as the two taps of
// each rectangle column and row. Only the part of the rectangle that the changed part of the
// picture reaches is written, and it comes out exactly as in a whole repaint.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/hosts/desktop/picture_fit.h"

namespace marl {

// The two picture pixels a rectangle column or row lies between, and the weight of the
// second (0..256).
struct ScaleTap {
  int first = 0;
  int second = 0;
  std::uint32_t weight = 0;
};

// For each of `target` positions, the two of `source` pixels enlarged `step` times that a
// linear scaling samples at its centre, as source pixels.
inline void ScaleTaps(int target, int source, int step, std::vector<ScaleTap>& taps) {
  taps.resize(static_cast<std::size_t>(target));
  const std::int64_t enlarged = static_cast<std::int64_t>(source) * step;
  for (int i = 0; i < target; ++i) {
    // The centre in enlarged pixels, in 1/256ths, less half a pixel.
    std::int64_t at = ((2 * i + 1) * enlarged * 256) / (2 * target) - 128;
    at = std::clamp<std::int64_t>(at, 0, (enlarged - 1) * 256);
    const auto first = static_cast<int>(at / 256);
    const int second = std::min(first + 1, static_cast<int>(enlarged - 1));
    auto& tap = taps[static_cast<std::size_t>(i)];
    tap.first = first / step;
    tap.second = second / step;
    tap.weight = tap.first == tap.second ? 0u : static_cast<std::uint32_t>(at % 256);
  }
}

inline std::uint32_t BlendArgb(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t red_blue =
      (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
  const std::uint32_t green =
      (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
  return 0xFF000000u | red_blue | green;
}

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
  Band Scale(const std::uint32_t* argb, int width, int height, int first, int last,
             const PictureFit& fit, std::uint32_t* out, std::size_t stride) {
    return Scale(argb, width, height, first, last, 0, width - 1, fit, out, stride);
  }
  Band Scale(const std::uint32_t* argb, int width, int height, int first, int last, int left,
             int right, const PictureFit& fit, std::uint32_t* out, std::size_t stride) {
    const auto w = static_cast<std::size_t>(fit.width);
    if (width != width_ || height != height_ || !(fit == fit_)) {
      width_ = width;
      height_ = height;
      fit_ = fit;
      ScaleTaps(fit.width, width, fit.across, columns_);
      ScaleTaps(fit.height, height, fit.down, rows_);
      across_.resize(w * static_cast<std::size_t>(height));
      first = left = 0;
      last = height - 1;
      right = width - 1;
    }
    first = std::max(first, 0);
    last = std::min(last, height - 1);
    left = std::max(left, 0);
    right = std::min(right, width - 1);
    Band band{fit.height, -1, fit.width, -1};
    if (first > last || left > right) return band;
    // The rectangle's columns that take a changed picture column (the taps run left to right).
    std::size_t x0 = 0;
    while (x0 < w && columns_[x0].second < left) ++x0;
    std::size_t x1 = x0;
    while (x1 < w && columns_[x1].first <= right) ++x1;
    if (x0 >= x1) return band;
    for (int y = first; y <= last; ++y) {
      const std::uint32_t* source =
          argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      std::uint32_t* row = across_.data() + static_cast<std::size_t>(y) * w;
      for (std::size_t x = x0; x < x1; ++x) {
        const ScaleTap& tap = columns_[x];
        row[x] = tap.weight == 0 ? source[tap.first]
                                 : BlendArgb(source[tap.first], source[tap.second], tap.weight);
      }
    }
    for (int wy = 0; wy < fit.height; ++wy) {
      const ScaleTap& tap = rows_[static_cast<std::size_t>(wy)];
      if ((tap.first < first || tap.first > last) && (tap.second < first || tap.second > last))
        continue;
      const std::uint32_t* a = across_.data() + static_cast<std::size_t>(tap.first) * w;
      std::uint32_t* to = out + static_cast<std::size_t>(wy) * stride;
      if (tap.weight == 0) {
        std::copy(a + x0, a + x1, to + x0);
      } else {
        const std::uint32_t* b = across_.data() + static_cast<std::size_t>(tap.second) * w;
        for (std::size_t x = x0; x < x1; ++x)
          to[x] = a[x] == b[x] ? a[x] : BlendArgb(a[x], b[x], tap.weight);
      }
      band.top = std::min(band.top, wy);
      band.bottom = wy;
    }
    band.left = static_cast<int>(x0);
    band.right = static_cast<int>(x1) - 1;
    return band;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  PictureFit fit_{0, 0, 0, 0, 0, 0};
  std::vector<ScaleTap> columns_;
  std::vector<ScaleTap> rows_;
  std::vector<std::uint32_t> across_;  // each picture row scaled across
};

}  // namespace marl
