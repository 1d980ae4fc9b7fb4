/*
 * Scales an ARGB picture to another size as if it were first enlarged a whole number of times and
 * then blended to the exact size, so that only pixels on a border between picture pixels are
 * mixed. Each axis becomes a table of taps: two source positions and a weight. Pixels then pass
 * through twice, across into one scaled row per picture row, then down from two of those rows. One
 * entry point does a whole picture afresh; the other keeps its tables and scaled rows, so later
 * calls redo just what changed.
 */
#include "platform/hosts/desktop/four_three.h"

#include <algorithm>

namespace marl {

// Works out which source pixels each target pixel takes. With source 2, step 2 and target 5 the
// enlarged width is 4: i = 2 lands at 384, between enlarged pixels 1 and 2, so it mixes source 0
// and 1 with weight 128. The other four fall inside one source pixel and are plain copies.
void LinearTaps(int target, int source, int step, std::vector<ScaleTap>& taps) {
  taps.resize(static_cast<std::size_t>(target));
  const std::int64_t enlarged = static_cast<std::int64_t>(source) * step;
  for (int i = 0; i < target; ++i) {
    // The centre in enlarged pixels, in 1/256ths, less half a pixel.
    std::int64_t at = ((2 * i + 1) * enlarged * 256) / (2 * target) - 128;
    // The outermost centres can fall outside the enlarged picture, such as -26 for i = 0 in that
    // example; clamping keeps both taps within the source.
    at = std::clamp<std::int64_t>(at, 0, (enlarged - 1) * 256);
    const auto first = static_cast<int>(at / 256);
    const int second = std::min(first + 1, static_cast<int>(enlarged - 1));
    auto& tap = taps[static_cast<std::size_t>(i)];
    tap.first = first / step;
    tap.second = second / step;
    tap.weight = tap.first == tap.second ? 0u : static_cast<std::uint32_t>(at % 256);
  }
}

// Red and blue share one multiplication, as the eight free bits above each hold its product. The
// weights add up to 256, so equal colours stay the same; weight must not exceed 256. The alpha of
// both inputs is ignored.
std::uint32_t BlendArgb(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t red_blue =
      (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
  const std::uint32_t green =
      (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
  return 0xFF000000u | red_blue | green;
}

std::vector<std::uint32_t> FourThreePicture(std::span<const std::uint32_t> argb, int width,
                                            int height, int target_width, int target_height) {
  std::vector<ScaleTap> columns;
  std::vector<ScaleTap> rows;
  // LinearTaps divides by the step, so it must stay at least 1 when the target is smaller than the
  // picture.
  LinearTaps(target_width, width, std::max(1, target_width / width), columns);
  LinearTaps(target_height, height, std::max(1, target_height / height), rows);
  const auto out_width = static_cast<std::size_t>(target_width);
  // Each picture row scaled across, then each rectangle row from two of those.
  std::vector<std::uint32_t> across(out_width * static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    const std::uint32_t* source = argb.data() + y * static_cast<std::size_t>(width);
    for (std::size_t x = 0; x < out_width; ++x) {
      const ScaleTap& tap = columns[x];
      across[y * out_width + x] =
          tap.weight == 0 ? source[tap.first]
                          : BlendArgb(source[tap.first], source[tap.second], tap.weight);
    }
  }
  std::vector<std::uint32_t> out(out_width * static_cast<std::size_t>(target_height));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    const ScaleTap& tap = rows[y];
    const std::uint32_t* a = across.data() + static_cast<std::size_t>(tap.first) * out_width;
    const std::uint32_t* b = across.data() + static_cast<std::size_t>(tap.second) * out_width;
    for (std::size_t x = 0; x < out_width; ++x)
      out[y * out_width + x] =
          tap.weight == 0 || a[x] == b[x] ? a[x] : BlendArgb(a[x], b[x], tap.weight);
  }
  return out;
}

FourThreeScale::Band FourThreeScale::Scale(const std::uint32_t* argb, int width, int height,
                                           int first, int last, int left, int right,
                                           const PictureFit& fit, std::uint32_t* out,
                                           std::size_t stride) {
  const auto w = static_cast<std::size_t>(fit.width);
  // New sizes make the tables and across_ stale, so the area grows to the whole picture; later
  // partial calls rely on each row having been filled.
  if (width != width_ || height != height_ || !(fit == fit_)) {
    width_ = width;
    height_ = height;
    fit_ = fit;
    LinearTaps(fit.width, width, fit.across, columns_);
    LinearTaps(fit.height, height, fit.down, rows_);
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
  // A tap on columns 4 and 5 counts for a change in either, so the span reaches one blended pixel
  // beyond the changed columns.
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
    // A row blended from picture rows 4 and 5 is redone when just one changed; the other is read
    // from across_ as an earlier call left it.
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

}  // namespace marl
