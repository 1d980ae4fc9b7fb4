/*
 * Checks that the 4:3 scaler may repaint just the changed part of a 320x200 picture. FitPicture
 * turns a window size into the fit that Scale draws by, and Scale reports the band of output
 * pixels it touched. The main test compares a partial repaint with a full one by a fresh scaler
 * and then bounds the band from both sides; the other checks that a whole-number enlargement
 * blends nothing.
 */
#include "platform/hosts/desktop/four_three_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/hosts/desktop/picture_fit.h"

namespace marl {
namespace {

// Rows and columns are inclusive. Cases that leave the columns out change the full width, 0 to
// 319.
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
std::vector<std::uint32_t> Picture(int width, int height, std::uint32_t seed) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height));
  // The multiplier is odd, so indexes below 2 to the power of 24 give different low 24 bits, and
  // no two pixels of a picture share a colour. The seed shifts them all alike, so pictures with
  // different seeds here differ at each pixel. Alpha stays opaque.
  for (std::size_t i = 0; i < argb.size(); ++i)
    argb[i] = 0xFF000000u | ((static_cast<std::uint32_t>(i) * 2654435761u + seed) & 0xFFFFFFu);
  return argb;
}

class FourThreeBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(FourThreeBandTest, TheChangedPartAloneGivesTheWholeRepaint) {
  const BandCase& c = GetParam();
  const PictureFit fit = FitPicture(c.window_width, c.window_height, Aspect::kFourThree);
  const auto stride = static_cast<std::size_t>(fit.width);
  const auto size = stride * static_cast<std::size_t>(fit.height);
  std::vector<std::uint32_t> before = Picture(320, 200, 1);
  std::vector<std::uint32_t> after = before;
  const std::vector<std::uint32_t> other = Picture(320, 200, 0x5A5A5A);
  for (int y = c.first; y <= c.last; ++y)
    for (int x = c.left; x <= c.right; ++x)
      after[static_cast<std::size_t>(y * 320 + x)] = other[static_cast<std::size_t>(y * 320 + x)];

  FourThreeScale banded;
  std::vector<std::uint32_t> shown(size, 0);
  // The output must hold the full old picture first, because the second call leaves the pixels
  // outside its band as they are.
  banded.Scale(before.data(), 320, 200, 0, 199, fit, shown.data(), stride);
  const FourThreeScale::Band band = banded.Scale(after.data(), 320, 200, c.first, c.last, c.left,
                                                 c.right, fit, shown.data(), stride);

  FourThreeScale whole;
  std::vector<std::uint32_t> expected(size, 0);
  whole.Scale(after.data(), 320, 200, 0, 199, fit, expected.data(), stride);
  ASSERT_EQ(shown, expected);

  // The band is no wider than the changed rows with one picture row on either side.
  const int top = std::max(c.first - 1, 0) * fit.height / 200;
  // Rounded up, so an output row that the neighbouring picture row covers only in part still
  // counts. For rows 40 to 41 on a picture 960 high, the band may start from 187 to 192 and end
  // from 200 to 206.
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

TEST(FourThreeScale, AnExactMultipleStaysSharp) {
  // 1600x1200: five whole steps across and six down, nothing blended.
  const PictureFit fit = FitPicture(1600, 1200, Aspect::kFourThree);
  const std::vector<std::uint32_t> picture = Picture(320, 200, 7);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(fit.width * fit.height));
  FourThreeScale scale;
  scale.Scale(picture.data(), 320, 200, 0, 199, fit, out.data(),
              static_cast<std::size_t>(fit.width));
  // Steps of 7 and 3 share no factor with the block's 6 by 5, so the samples fall on its edges as
  // well as its middle, where blending would show first.
  for (int y = 0; y < fit.height; y += 7)
    for (int x = 0; x < fit.width; x += 3)
      ASSERT_EQ(out[static_cast<std::size_t>(y * fit.width + x)],
                picture[static_cast<std::size_t>(y / 6 * 320 + x / 5)])
          << x << "," << y;
}

}  // namespace
}  // namespace marl
