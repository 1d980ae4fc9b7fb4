// The picture converted to the window's pixel format.
#include "platform/hosts/desktop/argb_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/frame.h"

namespace marl {
namespace {

TEST(ConvertFrame, EveryIndexGivesItsEgaColour) {
  // 1000 pixels are 40 more than the 320 x 3 frame has; the checks expect those converted too, so
  // the span's length decides, not the size.
  std::vector<std::uint8_t> pixels(1000);
  // 7 shares no factor with 16, so the first 16 pixels hold all 16 indexes, and i / 16 shifts the
  // order by one in the next 16.
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 16) % 16);
  std::vector<std::uint32_t> out(pixels.size());
  ConvertFrame({320, 3, pixels}, out);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    ASSERT_EQ(out[i], 0xFF000000u | kEgaPalette[pixels[i]]) << i;
  // Literal colours, as the loop compares with the table itself and would pass whatever it held.
  EXPECT_EQ(kEgaPalette[13], 0xFF55FFu);
  EXPECT_EQ(kEgaPalette[15], 0xFFFFFFu);
  EXPECT_EQ(kEgaPalette[6], 0xAA5500u);
}

TEST(FrameConverter, ConvertsOnlyTheRowsThatChanged) {
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  FrameConverter converter;
  auto rows = converter.Update({320, 200, pixels});
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.last, 199);
  EXPECT_TRUE(converter.Update({320, 200, pixels}).empty());
  // Changes in rows 3 and 7 give one inclusive range, with the unchanged rows 4 to 6 inside it.
  pixels[3 * 320 + 10] = 13;
  pixels[7 * 320 + 319] = 15;
  rows = converter.Update({320, 200, pixels});
  EXPECT_EQ(rows.first, 3);
  EXPECT_EQ(rows.last, 7);
  std::vector<std::uint32_t> whole(pixels.size());
  ConvertFrame({320, 200, pixels}, whole);
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), converter.Pixels().begin()));
  // Another size starts afresh.
  std::vector<std::uint8_t> text(640 * 200, 7);
  rows = converter.Update({640, 200, text});
  EXPECT_EQ(rows.last - rows.first, 199);
  EXPECT_EQ(converter.Pixels()[640 * 200 - 1], 0xFFAAAAAAu);
}

}  // namespace
}  // namespace marl
