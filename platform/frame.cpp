/*
 * Turns colour indices into opaque 0xAARRGGBB words through a 256-entry table built at compile
 * time, stopping at the end of the shorter buffer.
 */
#include "platform/frame.h"

#include <cstddef>

namespace marl {

void ConvertFrame(const Frame& frame, std::span<std::uint32_t> out) {
  static constexpr auto kArgb = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u | kEgaPalette[i & 15u];
    return table;
  }();
  const std::size_t n = frame.pixels.size() < out.size() ? frame.pixels.size() : out.size();
  for (std::size_t i = 0; i < n; ++i) out[i] = kArgb[frame.pixels[i]];
}

}  // namespace marl
