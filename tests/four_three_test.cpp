// The 4:3 look of the whole picture, against the rule worked out independently: each
// rectangle pixel is the enlarged picture sampled linearly at its centre.
#include "platform/hosts/desktop/four_three.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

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

}  // namespace
}  // namespace marl
