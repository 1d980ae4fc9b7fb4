// Lines, boxes and the column lines of the terrain, pixel for pixel.
#include "platform/line_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/display_pages.h"
#include "platform/frame.h"
#include "platform/text_screen.h"
#include "tests/testing.h"

namespace marl {
namespace {

using testing::Pixel;
using testing::RunInGraphics;
using Points = std::set<std::pair<int, int>>;

// Every pixel of page 0 set to `colour`.
Points PixelsOf(int colour) {
  Points points;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (Pixel(0, x, y) == colour) points.insert({x, y});
  return points;
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  Points expected;
};

Points Row(int y, int from, int to) {
  Points points;
  for (int x = from; x <= to; ++x) points.insert({x, y});
  return points;
}

Points Column(int x, int from, int to) {
  Points points;
  for (int y = from; y <= to; ++y) points.insert({x, y});
  return points;
}

const LineCase kLines[] = {
    {"flat", 10, 5, 14, 5, Row(5, 10, 14)},
    {"flat_reversed", 14, 5, 10, 5, Row(5, 10, 14)},
    {"vertical", 3, 6, 3, 2, Column(3, 2, 6)},
    {"diagonal_45", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"diagonal_45_up", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    {"single_point", 7, 7, 7, 7, {{7, 7}}},
    // floor(j/4 + 3/4): the step comes after the first pixel.
    {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    {"shallow_rising", 4, 3, 0, 4, {{0, 4}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
    {"shallow_long",
     0,
     10,
     8,
     12,
     {{0, 10}, {1, 11}, {2, 11}, {3, 11}, {4, 11}, {5, 12}, {6, 12}, {7, 12}, {8, 12}}},
    // Steep lines run from their top end, one pixel a row.
    {"steep", 0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
    {"steep_leaning_left", 0, 3, 1, 0, {{1, 0}, {0, 1}, {0, 2}, {0, 3}}},
    // Neighbouring columns, as every terrain segment joins them.
    {"neighbours_level", 10, 10, 11, 10, {{10, 10}, {11, 10}}},
    {"neighbours_rising",
     20,
     30,
     21,
     25,
     {{21, 25}, {21, 26}, {20, 27}, {20, 28}, {20, 29}, {20, 30}}},
    {"neighbours_falling",
     40,
     50,
     41,
     59,
     {{40, 50},
      {40, 51},
      {40, 52},
      {41, 53},
      {41, 54},
      {41, 55},
      {41, 56},
      {41, 57},
      {41, 58},
      {41, 59}}},
    {"long_steep",
     0,
     0,
     3,
     9,
     {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 7}, {3, 8}, {3, 9}}},
    {"clipped_left", -10, 5, 5, 5, Row(5, 0, 5)},
    {"clipped_left_sloped", -4, 0, 4, 8, {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 8}}},
    // The crossing at y = 1/2 rounds away from zero.
    {"clipped_left_half", -1, 0, 1, 1, {{0, 1}, {1, 1}}},
    // The crossing at x = 28 1/2 lies half a column short of the end that moves: it rounds
    // to 29, away from zero, not toward the moved end.
    {"clipped_top_half_back", 28, 1, 29, -1, {{28, 1}, {29, 0}}},
    {"clipped_left_half_back", -1, 5, 1, 4, {{0, 5}, {1, 4}}},
    {"clipped_right", 315, 10, 330, 10, Row(10, 315, 319)},
    {"clipped_top", 5, -5, 5, 3, Column(5, 0, 3)},
    {"clipped_bottom", 5, 195, 5, 250, Column(5, 195, 199)},
    {"clipped_both_ends", -10, 100, 330, 100, Row(100, 0, 319)},
    {"off_left", -10, -10, -1, -20, {}},
    {"off_right", 400, 5, 500, 100, {}},
    {"off_top", 0, -1, 319, -30000, {}},
    {"off_bottom", -32768, 200, 32767, 32767, {}},
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, SetsExactlyTheRulePixels) {
  const LineCase& c = GetParam();
  RunInGraphics([&] {
    DrawLine(c.x1, c.y1, c.x2, c.y2, 15);
    EXPECT_EQ(PixelsOf(15), c.expected);
  });
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTest, ::testing::ValuesIn(kLines),
                         [](const auto& p) { return std::string(p.param.name); });

// The rule as written, with one division a pixel, for lines on the screen.
Points RulePixels(int x1, int y1, int x2, int y2) {
  Points points;
  const bool steep = std::abs(y2 - y1) >= std::abs(x2 - x1);
  if (steep ? y1 > y2 : x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  const int major = steep ? y2 - y1 : x2 - x1;
  const int minor = steep ? x2 - x1 : y2 - y1;
  for (int j = 0; j <= major; ++j) {
    // floor(j * |minor| / major + 3/4), toward the other end
    const int off = major == 0 ? 0 : (4 * j * std::abs(minor) + 3 * major) / (4 * major);
    const int across = minor < 0 ? -off : off;
    points.insert(steep ? std::pair{x1 + across, y1 + j} : std::pair{x1 + j, y1 + across});
  }
  return points;
}

TEST(LineDrawing, LinesOnTheScreenFollowTheRule) {
  RunInGraphics([] {
    std::mt19937 random(1234);
    for (int n = 0; n < 600; ++n) {
      // Mostly short lines, as the view draws them, and some long ones.
      const int reach = n % 4 == 0 ? kScreenWidth : 6;
      auto coordinate = [&](int base, int limit) {
        const int v =
            base + static_cast<int>(random() % static_cast<unsigned>(2 * reach + 1)) - reach;
        return std::clamp(v, 0, limit - 1);
      };
      const int x1 = static_cast<int>(random() % kScreenWidth),
                y1 = static_cast<int>(random() % kScreenHeight);
      const int x2 = coordinate(x1, kScreenWidth), y2 = coordinate(y1, kScreenHeight);
      ClearScreen();
      DrawLine(x1, y1, x2, y2, 15);
      // The pixels inside the line's box, and nothing lit outside it.
      const Points rule = RulePixels(x1, y1, x2, y2);
      Points drawn;
      for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
          if (Pixel(0, x, y) == 15) drawn.insert({x, y});
      const auto page = PagePixels(0);
      ASSERT_EQ(drawn, rule) << x1 << "," << y1 << " " << x2 << "," << y2;
      ASSERT_EQ(static_cast<std::size_t>(std::count(page.begin(), page.end(), 15)), rule.size())
          << x1 << "," << y1 << " " << x2 << "," << y2;
    }
  });
}

TEST(LineDrawing, LineReplacesPixelsAndBoxIncludesCorners) {
  RunInGraphics([] {
    FillBox(12, 8, 10, 6, 4);  // corners in either order
    EXPECT_EQ(PixelsOf(4).size(), 9u);
    EXPECT_EQ(Pixel(0, 10, 6), 4);
    EXPECT_EQ(Pixel(0, 12, 8), 4);
    DrawLine(10, 7, 12, 7, 0);
    EXPECT_EQ(PixelsOf(4).size(), 6u);
    FillBox(-100, 190, 1000, 1000, 2);
    EXPECT_EQ(PixelsOf(2).size(), kScreenWidth * 10u);
  });
}

// The column lines against the same pixels drawn by FillBox and DrawLine one by one, on a page
// of scattered boxes (what a drawing leaves alone shows), with the vector path and without.
using Ys = std::vector<int>;

Ys RandomYs(std::size_t count, unsigned seed, int low, int high) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> height(low, high);
  Ys ys(count);
  for (int& y : ys) y = height(random);
  return ys;
}

// Rows that step by at most `step` from column to column.
Ys Walk(std::size_t count, unsigned seed, int step) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> move(-step, step);
  Ys ys(count);
  int y = 100;
  for (int& h : ys) h = y = std::clamp(y + move(random), 0, kScreenHeight - 1);
  return ys;
}

Ys Zigzag(std::size_t count, int even, int odd) {
  Ys ys(count);
  for (std::size_t i = 0; i < count; ++i) ys[i] = i % 2 ? odd : even;
  return ys;
}

void ScatterBoxes() {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> x(0, kScreenWidth - 1), y(0, kScreenHeight - 1), colour(0, 15);
  for (int i = 0; i < 200; ++i) FillBox(x(random), y(random), x(random), y(random), colour(random));
}

// Page 0 after `draw` on the scattered boxes.
std::vector<std::uint8_t> PageAfter(const std::function<void()>& draw) {
  std::vector<std::uint8_t> pixels;
  RunInGraphics([&] {
    ScatterBoxes();
    draw();
    const auto page = PagePixels(0);
    pixels.assign(page.begin(), page.end());
  });
  return pixels;
}

// Where two pages first differ, or "nowhere".
std::string FirstDifference(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
  const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first;
  if (at == a.end()) return "nowhere";
  const auto i = at - a.begin();
  return "x " + std::to_string(i % kScreenWidth) + ", y " + std::to_string(i / kScreenWidth);
}

// Each of the fast drawings against its definition, with AVX2 allowed and not allowed.
void ExpectSamePixels(const std::function<void()>& fast, const std::function<void()>& by_lines) {
  const auto expected = PageAfter(by_lines);
  for (const bool avx2 : {true, false}) {
    SCOPED_TRACE(avx2 ? "AVX2 allowed" : "AVX2 not allowed");
    AllowAvx2(avx2);
    const auto drawn = PageAfter(fast);
    AllowAvx2(true);
    EXPECT_EQ(FirstDifference(drawn, expected), "nowhere");
  }
}

struct ColumnLineCase {
  std::string name;
  int fill_top, fill_bottom;
  Ys ys;
};

void PrintTo(const ColumnLineCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<ColumnLineCase> ColumnLineCases() {
  const std::pair<const char*, Ys> grounds[] = {
      {"steep", RandomYs(kScreenWidth, 1, 20, 199)},
      {"gentle", Walk(kScreenWidth, 2, 3)},
      {"off_the_screen", RandomYs(kScreenWidth, 3, -60, 300)},
      {"far_off", RandomYs(kScreenWidth, 4, -32768, 32767)},
      {"zigzag", Zigzag(kScreenWidth, 0, 199)},
      {"level", Ys(kScreenWidth, 100)},
      {"bottom_row", Ys(kScreenWidth, kScreenHeight - 1)},
  };
  const std::tuple<const char*, int, int> fills[] = {
      {"view", 0, 180}, {"band", 90, 110}, {"beyond_the_screen", -50, 500}, {"no_fill", 10, 5}};
  std::vector<ColumnLineCase> cases;
  for (const auto& [ground, ys] : grounds)
    for (const auto& [fill, top, bottom] : fills)
      cases.push_back({std::string(ground) + "_" + fill, top, bottom, ys});
  return cases;
}

class ColumnLineTest : public ::testing::TestWithParam<ColumnLineCase> {};

TEST_P(ColumnLineTest, SetsThePixelsOfTheFillAndOfEveryLine) {
  const ColumnLineCase& c = GetParam();
  ExpectSamePixels(
      [&] {
        FillAndDrawColumnLine(c.fill_top, c.fill_bottom, 1,
                              std::span<const int, kScreenWidth>(c.ys.data(), kScreenWidth), 14);
      },
      [&] {
        if (c.fill_top <= c.fill_bottom) FillBox(0, c.fill_top, kScreenWidth - 1, c.fill_bottom, 1);
        DrawLine(0, c.ys[0], 0, c.ys[0], 14);
        for (int x = 0; x + 1 < kScreenWidth; ++x)
          DrawLine(x, c.ys[static_cast<std::size_t>(x)], x + 1,
                   c.ys[static_cast<std::size_t>(x) + 1], 14);
      });
}

INSTANTIATE_TEST_SUITE_P(Grounds, ColumnLineTest, ::testing::ValuesIn(ColumnLineCases()),
                         [](const auto& p) { return p.param.name; });

struct ChainCase {
  std::string name;
  int left;
  Ys ys;  // one point more than the lines
};

void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<ChainCase> ChainCases() {
  return {
      {"overview", 169, RandomYs(151, 6, 183, 199)},
      {"from_the_left_edge", 0, RandomYs(40, 7, 0, 199)},
      {"to_the_right_edge", kScreenWidth - 31, RandomYs(31, 8, 0, 199)},
      {"whole_width", 0, Walk(kScreenWidth, 9, 40)},
      {"zigzag", 100, Zigzag(61, 199, 0)},
      {"one_point", 10, {50}},
      // Drawn line by line, clipped:
      {"past_the_right_edge", kScreenWidth - 20, RandomYs(31, 10, 0, 199)},
      {"left_of_the_screen", -5, RandomYs(20, 11, 0, 199)},
      {"points_off_the_screen", 50, RandomYs(40, 12, -20, 220)},
  };
}

class ColumnChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ColumnChainTest, SetsThePixelsOfEveryLineInTurn) {
  const ChainCase& c = GetParam();
  // A colour for each line, so that a line drawn out of turn shows where lines meet.
  std::vector<int> colours(c.ys.size() - 1);
  for (std::size_t j = 0; j < colours.size(); ++j) colours[j] = static_cast<int>(1 + j % 15);
  ExpectSamePixels([&] { DrawColumnChain(c.left, c.ys, colours); },
                   [&] {
                     for (std::size_t j = 0; j < colours.size(); ++j) {
                       const int x = c.left + static_cast<int>(j);
                       DrawLine(x, c.ys[j], x + 1, c.ys[j + 1], colours[j]);
                     }
                   });
}

INSTANTIATE_TEST_SUITE_P(Chains, ColumnChainTest, ::testing::ValuesIn(ChainCases()),
                         [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace marl
