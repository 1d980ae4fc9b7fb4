#include "platform/hosts/desktop/window_icon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace marl {
namespace {

using Points = std::vector<std::pair<double, double>>;

// The points of each polygon of an SVG document, in the order they are drawn.
std::vector<Points> Polygons(const std::string& svg) {
  std::vector<Points> polygons;
  const std::string key = "points=\"";
  for (auto at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1)) {
    const auto begin = at + key.size();
    std::istringstream in(svg.substr(begin, svg.find('"', begin) - begin));
    Points points;
    double x = 0, y = 0;
    char comma = 0;
    while (in >> x >> comma >> y) points.emplace_back(x, y);
    polygons.push_back(points);
  }
  return polygons;
}

// Where a polygon's top line crosses a column: its points run left to right along the top.
double TopAt(const Points& points, double x) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const auto [x0, y0] = points[i];
    const auto [x1, y1] = points[i + 1];
    if (x0 <= x && x <= x1 && x1 > x0) return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  }
  return NAN;
}

// The first row of a column, from the top inside the frame, that holds the colour.
int FirstRow(const std::vector<std::uint32_t>& pixels, int side, int x, std::uint32_t colour) {
  for (int y = 0; y < side; ++y)
    if (pixels[static_cast<std::size_t>(y * side + x)] == colour) return y;
  return side;
}

// The scalable icon is the same picture as the pixels: each layer of the ground (white edge,
// green, brown) begins in every column where the 256-pixel icon's does, within a pixel and a half
// (the pixels start at the first centre under the line).
TEST(IconSvg, DrawsTheIconsLayersWhereThePixelsAre) {
  constexpr int kSide = 256;
  const std::string svg = IconSvg();
  ASSERT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos) << svg;
  EXPECT_LT(svg.size(), 30'000u);
  const std::vector<Points> layers = Polygons(svg);
  ASSERT_EQ(layers.size(), 3u) << svg;
  const std::vector<std::uint32_t> pixels = DrawIcon(kSide);
  const std::uint32_t colours[] = {0xFFFFFFFF, 0xFF00AA00, 0xFFAA5500};
  for (std::size_t layer = 0; layer < 3; ++layer) {
    for (int x = kSide / 16; x < kSide - kSide / 16; ++x) {
      const int row = FirstRow(pixels, kSide, x, colours[layer]);
      if (row >= kSide - kSide / 16) continue;  // the layer lies under the frame here
      EXPECT_NEAR(TopAt(layers[layer], x + 0.5), row + 0.5, 1.5)
          << "layer " << layer << " at column " << x;
    }
  }
  for (const char* colour : {"#0000AA", "#555555"})
    EXPECT_NE(svg.find(colour), std::string::npos) << "no " << colour << " in the icon";
}

}  // namespace
}  // namespace marl
