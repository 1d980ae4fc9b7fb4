#include "platform/hosts/desktop/window_icon.h"

#include <cmath>

namespace marl {
namespace {

constexpr std::uint32_t kSky = 0xFF0000AA;     // EGA blue
constexpr std::uint32_t kGround = 0xFF00AA00;  // EGA green
constexpr std::uint32_t kDeep = 0xFFAA5500;    // EGA brown
constexpr std::uint32_t kEdge = 0xFFFFFFFF;    // white, as the line under the view
constexpr std::uint32_t kFrame = 0xFF555555;   // EGA dark grey

// Height of the ground at x, as a fraction of the icon from the bottom.
double Ground(double x) {
  constexpr double kPi = 3.14159265358979;
  return 0.42 + 0.16 * std::sin(2 * kPi * x * 1.1 + 0.6) + 0.07 * std::sin(2 * kPi * x * 3.3);
}

}  // namespace

std::vector<std::uint32_t> DrawIcon(int size) {
  const auto n = static_cast<std::size_t>(size);
  std::vector<std::uint32_t> pixels(n * n, kSky);
  const int frame = size / 16 > 0 ? size / 16 : 1;
  const double edge = size / 24.0 > 1 ? size / 24.0 : 1;
  for (int x = 0; x < size; ++x) {
    const double top = size * (1.0 - Ground((x + 0.5) / size));
    for (int y = 0; y < size; ++y) {
      std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)];
      const double below = y + 0.5 - top;
      if (below >= 0) pixel = below < edge ? kEdge : below < size * 0.22 ? kGround : kDeep;
      if (x < frame || y < frame || x >= size - frame || y >= size - frame) pixel = kFrame;
    }
  }
  return pixels;
}

}  // namespace marl
