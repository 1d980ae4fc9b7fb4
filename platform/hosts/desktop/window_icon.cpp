#include "platform/hosts/desktop/window_icon.h"

#include <cmath>
#include <cstdio>

namespace marl {
namespace {

constexpr std::uint32_t kSky = 0xFF0000AA;     // EGA blue
constexpr std::uint32_t kGround = 0xFF00AA00;  // EGA green
constexpr std::uint32_t kDeep = 0xFFAA5500;    // EGA brown
constexpr std::uint32_t kEdge = 0xFFFFFFFF;    // white, as the line under the view
constexpr std::uint32_t kFrame = 0xFF555555;   // EGA dark grey

// The icon's parts: the frame and the white edge over the ground each a part of its side (at
// least a pixel, where the icon is drawn in pixels), the green layer below the ground's top
// a fraction of it.
constexpr int kFrameParts = 16;
constexpr double kEdgeParts = 24;
constexpr double kGroundDepth = 0.22;

// Height of the ground at x, as a fraction of the icon from the bottom.
double Ground(double x) {
  constexpr double kPi = 3.14159265358979;
  return 0.42 + 0.16 * std::sin(2 * kPi * x * 1.1 + 0.6) + 0.07 * std::sin(2 * kPi * x * 3.3);
}

std::string Colour(std::uint32_t argb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(argb & 0xFFFFFF));
  return text;
}

}  // namespace

std::vector<std::uint32_t> DrawIcon(int size, IconFrame framed) {
  const auto n = static_cast<std::size_t>(size);
  std::vector<std::uint32_t> pixels(n * n, kSky);
  const int frame = framed == IconFrame::kFullBleed ? 0
                    : size / kFrameParts > 0        ? size / kFrameParts
                                                    : 1;
  const double edge = size / kEdgeParts > 1 ? size / kEdgeParts : 1;
  for (int x = 0; x < size; ++x) {
    const double top = size * (1.0 - Ground((x + 0.5) / size));
    for (int y = 0; y < size; ++y) {
      std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x)];
      const double below = y + 0.5 - top;
      if (below >= 0) pixel = below < edge ? kEdge : below < size * kGroundDepth ? kGround : kDeep;
      if (x < frame || y < frame || x >= size - frame || y >= size - frame) pixel = kFrame;
    }
  }
  return pixels;
}

std::string IconSvg() {
  constexpr int kSide = 256;  // the picture's own units
  constexpr int kSteps = 128;
  // The ground's layers, each from its top line down to the bottom, one over the other.
  auto layer = [](double below, std::uint32_t colour) {
    std::string points;
    for (int i = 0; i <= kSteps; ++i) {
      const double x = kSide * i / static_cast<double>(kSteps);
      char point[32];
      std::snprintf(point, sizeof point, "%g,%.1f ", x, kSide * (1.0 - Ground(x / kSide)) + below);
      points += point;
    }
    return "<polygon fill=\"" + Colour(colour) + "\" points=\"" + points + "256,256 0,256\"/>\n";
  };
  const double frame = static_cast<double>(kSide) / kFrameParts;
  char frame_path[160];
  std::snprintf(frame_path, sizeof frame_path,
                "<path fill=\"%s\" fill-rule=\"evenodd\" d=\"M0 0H%dV%dH0Z M%g %gV%gH%gV%gZ\"/>\n",
                Colour(kFrame).c_str(), kSide, kSide, frame, frame, kSide - frame, kSide - frame,
                frame);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
         "viewBox=\"0 0 256 256\">\n"
         "<rect width=\"256\" height=\"256\" fill=\"" +
         Colour(kSky) + "\"/>\n" + layer(0, kEdge) + layer(kSide / kEdgeParts, kGround) +
         layer(kSide * kGroundDepth, kDeep) + frame_path + "</svg>\n";
}

}  // namespace marl
