// A picture as the display hands it to the host: colour indices, one byte a pixel.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace marl {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kPageSize = kScreenWidth * kScreenHeight;

// The pointer across the picture in the mouse driver's units, two to a pixel column.
inline constexpr int kDriverWidth = 2 * kScreenWidth;
// Where a pointer state off the picture shows: clamped to its edge, as the driver reports it.
constexpr int ClampedPointerUnits(int x2) {
  return std::clamp(x2, 0, kDriverWidth - 1);
}
constexpr int ClampedPointerColumn(int x2) {
  return ClampedPointerUnits(x2) / 2;
}
constexpr int ClampedPointerRow(int y) {
  return std::clamp(y, 0, kScreenHeight - 1);
}

// The standard 16-colour EGA set, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kEgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Frame {
  int width = kScreenWidth;  // 320, or 640 for the 80-column text screen
  int height = kScreenHeight;
  std::span<const std::uint8_t> pixels;  // width * height colour indices
  // The rows that may differ from the frame handed over before (all of them by default).
  int changed_first = 0;
  int changed_last = 1 << 30;
};

}  // namespace marl
