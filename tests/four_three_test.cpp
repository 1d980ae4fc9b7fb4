// The 4:3 look of the whole picture, against the rule worked out independently: each
// rectangle pixel is the enlarged picture sampled linearly at its centre.
#include "platform/hosts/desktop/four_three.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace marl {
namespace {

std::vector<std::uint32_t> Picture(int width, int height) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < argb.size(); ++i)
    argb[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFFu);
  return argb;
}

// One channel of the enlarged picture sampled linearly at the centre of target pixel i.
double Sample(int i, int target, int source, int step, const std::function<double(int)>& at) {
  const double enlarged = static_cast<double>(source) * step;
  const double centre = std::clamp((i + 0.5) * enlarged / target - 0.5, 0.0, enlarged - 1);
  const int first = static_cast<int>(centre);
  const int second = std::min(first + 1, static_cast<int>(enlarged) - 1);
  const double weight = centre - first;
  return at(first / step) * (1 - weight) + at(second / step) * weight;
}

struct Size {
  int width;
  int height;
};

void PrintTo(const Size& size, std::ostream* os) {
  *os << size.width << "x" << size.height;
}

class FourThreeTest : public ::testing::TestWithParam<Size> {};

TEST_P(FourThreeTest, EachPixelIsTheEnlargedPictureSampledAtItsCentre) {
  constexpr int kWidth = 320;
  constexpr int kHeight = 200;
  const auto picture = Picture(kWidth, kHeight);
  const Size size = GetParam();
  const auto out = FourThreePicture(picture, kWidth, kHeight, size.width, size.height);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(size.width * size.height));
  const int across = size.width / kWidth;
  const int down = size.height / kHeight;
  int worst = 0;
  for (int y = 0; y < size.height; y += 7) {
    for (int x = 0; x < size.width; x += 5) {
      for (const int shift : {0, 8, 16}) {
        const auto channel = [&](int px, int py) {
          return static_cast<double>(
              (picture[static_cast<std::size_t>(py * kWidth + px)] >> shift) & 0xFF);
        };
        const double expected = Sample(y, size.height, kHeight, down, [&](int py) {
          return Sample(x, size.width, kWidth, across, [&](int px) { return channel(px, py); });
        });
        const auto got =
            static_cast<int>((out[static_cast<std::size_t>(y * size.width + x)] >> shift) & 0xFF);
        worst = std::max(worst, static_cast<int>(std::abs(got - expected)));
      }
    }
  }
  EXPECT_LE(worst, 2);  // 1/256 steps of the weights, truncated twice
}

INSTANTIATE_TEST_SUITE_P(Rectangles, FourThreeTest,
                         ::testing::Values(Size{1280, 960}, Size{1600, 1200}, Size{1066, 800},
                                           Size{320, 240}),
                         [](const auto& test) {
                           return std::to_string(test.param.width) + "x" +
                                  std::to_string(test.param.height);
                         });

// Where the rectangle is a whole multiple the picture stays sharp: every pixel is a copy.
TEST(FourThree, ExactMultiplesAreCopies) {
  const auto picture = Picture(320, 200);
  const auto out = FourThreePicture(picture, 320, 200, 1600, 1200);
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(y * 1600 + x)],
                picture[static_cast<std::size_t>(y / 6 * 320 + x / 5)])
          << x << "," << y;
}

struct BandCase {
  const char* name;
  int window_width;
  int window_height;
  int first;  // the picture rows that change
  int last;
  int left = 0;  // and the columns
  int right = 319;
};

void PrintTo(const BandCase& c, std::ostream* os) {
  *os << c.name << ": rows " << c.first << ".." << c.last << ", columns " << c.left << ".."
      << c.right << " in " << c.window_width << "x" << c.window_height;
}

const BandCase kBands[] = {
    {"top_row_640x480", 640, 480, 0, 0},
    {"bottom_row_640x480", 640, 480, 199, 199},
    {"two_rows_1280x960", 1280, 960, 40, 41},
    {"one_row_1024x768", 1024, 768, 100, 100},
    {"uneven_box_836x627", 836, 627, 57, 59},
    {"wide_window_1600x1000", 1600, 1000, 120, 180},
    {"exact_multiple_1600x1200", 1600, 1200, 13, 13},
    {"every_row_960x720", 960, 720, 0, 199},
    {"pointer_sized_area_1280x960", 1280, 960, 40, 55, 100, 110},
    {"one_pixel_836x627", 836, 627, 100, 100, 169, 169},
    {"left_edge_area_1024x768", 1024, 768, 10, 20, 0, 5},
    {"right_edge_area_640x480", 640, 480, 183, 199, 300, 319},
};

// A picture in colours that differ from each neighbour, so that every blend shows.
std::vector<std::uint32_t> SeededPicture(int width, int height, std::uint32_t seed) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < argb.size(); ++i)
    argb[i] = 0xFF000000u | ((static_cast<std::uint32_t>(i) * 2654435761u + seed) & 0xFFFFFFu);
  return argb;
}

// Part by part as a window shows it: a picture, then a change of some of it, equal to the
// whole picture scaled afresh.
class FourThreeBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(FourThreeBandTest, TheChangedPartAloneGivesTheWholeRepaint) {
  const BandCase& c = GetParam();
  const PictureFit fit = FitPicture(c.window_width, c.window_height, Aspect::kFourThree);
  const auto stride = static_cast<std::size_t>(fit.width);
  const auto size = stride * static_cast<std::size_t>(fit.height);
  std::vector<std::uint32_t> before = SeededPicture(320, 200, 1);
  std::vector<std::uint32_t> after = before;
  const std::vector<std::uint32_t> other = SeededPicture(320, 200, 0x5A5A5A);
  for (int y = c.first; y <= c.last; ++y)
    for (int x = c.left; x <= c.right; ++x)
      after[static_cast<std::size_t>(y * 320 + x)] = other[static_cast<std::size_t>(y * 320 + x)];

  FourThreeScale banded;
  std::vector<std::uint32_t> shown(size, 0);
  banded.Scale(before.data(), 320, 200, 0, 199, 0, 319, fit, shown.data(), stride);
  const FourThreeScale::Band band = banded.Scale(after.data(), 320, 200, c.first, c.last, c.left,
                                                 c.right, fit, shown.data(), stride);

  ASSERT_EQ(shown, FourThreePicture(after, 320, 200, fit.width, fit.height));

  // The band is no wider than the changed rows with one picture row on either side.
  const int top = std::max(c.first - 1, 0) * fit.height / 200;
  const int bottom = (std::min(c.last + 2, 200) * fit.height + 199) / 200 - 1;
  EXPECT_GE(band.top, top);
  EXPECT_LE(band.bottom, bottom);
  EXPECT_LE(band.top, c.first * fit.height / 200);
  EXPECT_GE(band.bottom, (c.last + 1) * fit.height / 200 - 1);
  EXPECT_GE(band.left, std::max(c.left - 1, 0) * fit.width / 320);
  EXPECT_LE(band.right, (std::min(c.right + 2, 320) * fit.width + 319) / 320 - 1);
}

INSTANTIATE_TEST_SUITE_P(Bands, FourThreeBandTest, ::testing::ValuesIn(kBands),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace marl
