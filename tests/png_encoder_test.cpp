// The PNG encoder, read back by libpng: every colour type, rows that repeat, noise that
// matches nothing, and sizes that cross the encoder's match limits.
#include <gtest/gtest.h>
#include <png.h>

#include <random>

#include "platform/hosts/desktop/window_icon.h"
#include "tools/png_file.h"

namespace marl {
namespace {

// The defaults are what a file that libpng refuses leaves behind, so ok must be checked before the
// size or the samples mean anything.
struct Decoded {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> samples;
};

Decoded Decode(const std::vector<std::uint8_t>& file, PngColour colour) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded out;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return out;
  // The caller's layout replaces the one libpng found in the file. It has to be set before
  // PNG_IMAGE_SIZE, which works out the buffer's size from it.
  image.format = colour == PngColour::kGrey  ? PNG_FORMAT_GRAY
                 : colour == PngColour::kRgb ? PNG_FORMAT_RGB
                                             : PNG_FORMAT_RGBA;
  out.samples.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, the layout Samples builds. The read can
  // succeed with a warning, so warning_or_error must be 0 too.
  out.ok = png_image_finish_read(&image, nullptr, out.samples.data(), 0, nullptr) != 0 &&
           image.warning_or_error == 0;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  png_image_free(&image);
  return out;
}

enum class Pattern { kFlat, kStripes, kNoise, kRowsRepeat };

// The name becomes part of the test's name, so it must be unique in the list and hold only
// letters, digits and underscores.
struct Case {
  const char* name;
  int width;
  int height;
  PngColour colour;
  Pattern pattern;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::uint8_t> Samples(const Case& c) {
  const auto channels = static_cast<std::size_t>(c.colour);
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(c.width * c.height) * channels);
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t pixel = i / channels;
    const std::size_t x = pixel % static_cast<std::size_t>(c.width);
    const std::size_t y = pixel / static_cast<std::size_t>(c.width);
    switch (c.pattern) {
      case Pattern::kFlat:
        samples[i] = static_cast<std::uint8_t>(40 + i % channels);
        break;
      case Pattern::kStripes:
        // Bands five pixels wide. The product wraps at 256: in the first channel x = 35 gives 7 *
        // 37 = 259, stored as 3.
        samples[i] = static_cast<std::uint8_t>((x / 5 + i % channels) * 37);
        break;
      case Pattern::kNoise:
        samples[i] = static_cast<std::uint8_t>(random());
        break;
      case Pattern::kRowsRepeat:
        // Integer division keeps y / 3 the same for three rows, so rows 0 to 2 are identical and
        // row 3 is 11 higher, modulo 256.
        samples[i] = static_cast<std::uint8_t>(y / 3 * 11 + x * 3 + i % channels);
        break;
    }
  }
  return samples;
}

class PngWriterTest : public ::testing::TestWithParam<Case> {};

TEST_P(PngWriterTest, LibpngReadsBackTheSamePixels) {
  const Case& c = GetParam();
  const auto samples = Samples(c);
  const auto file = EncodePng(c.width, c.height, c.colour, samples);
  const Decoded decoded = Decode(file, c.colour);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, c.width);
  EXPECT_EQ(decoded.height, c.height);
  EXPECT_TRUE(decoded.samples == samples);
}

// The 9000-pixel RGBA rows take 36000 bytes each, more than deflate's window of 32768, so no copy
// can reach the same place in the row above.
INSTANTIATE_TEST_SUITE_P(
    Images, PngWriterTest,
    ::testing::Values(Case{"one_grey_pixel", 1, 1, PngColour::kGrey, Pattern::kNoise},
                      Case{"flat_grey_past_the_longest_copy", 3000, 2, PngColour::kGrey,
                           Pattern::kFlat},
                      Case{"grey_stripes", 300, 40, PngColour::kGrey, Pattern::kStripes},
                      Case{"rgb_noise", 97, 61, PngColour::kRgb, Pattern::kNoise},
                      Case{"rgb_rows_repeat", 1280, 30, PngColour::kRgb, Pattern::kRowsRepeat},
                      Case{"rgba_flat", 256, 256, PngColour::kRgba, Pattern::kFlat},
                      Case{"rgba_noise", 33, 17, PngColour::kRgba, Pattern::kNoise},
                      Case{"rgba_rows_farther_apart_than_the_window", 9000, 3, PngColour::kRgba,
                           Pattern::kRowsRepeat}),
    [](const auto& test) { return std::string(test.param.name); });

// The page's largest icon must stay small: its flat colours are copies of the pixel before
// or the one above.
TEST(PngWriter, LargestIconStaysUnder30Kilobytes) {
  // The raw samples are 512 * 512 * 4 = 1048576 bytes and the limit is 30720, so the encoder has
  // to shrink them about 34 times.
  const auto file =
      EncodePng(512, 512, PngColour::kRgba, ArgbSamples(DrawIcon(512), PngColour::kRgba));
  EXPECT_LT(file.size(), 30u * 1024);
  const Decoded decoded = Decode(file, PngColour::kRgba);
  ASSERT_TRUE(decoded.ok);
  EXPECT_TRUE(decoded.samples == ArgbSamples(DrawIcon(512), PngColour::kRgba));
}

}  // namespace
}  // namespace marl
