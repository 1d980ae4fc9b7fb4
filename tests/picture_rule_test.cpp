// Which pixels of a terrain picture are ground: pictures painted in two colours, a few
// pixels changed by hand, and the heights or the refusal each must give.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "formats/profile.h"

namespace marl::formats {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

constexpr auto kWidth = static_cast<std::size_t>(kColumns);

constexpr Rgba kLightSky = {135, 206, 235, 255};  // grey 188
constexpr Rgba kGrass = {34, 139, 34, 255};       // grey 95
constexpr Rgba kWhite = {255, 255, 255, 255};
constexpr Rgba kBlack = {0, 0, 0, 255};

constexpr Rgba Grey(std::uint8_t v) {
  return {v, v, v, 255};
}

struct Stray {
  std::size_t row, column;
  Rgba colour;
};

// Heights that go over every row, column 0 at 0 and a few at 255.
Block Hills() {
  Block block{};
  for (std::size_t c = 0; c < block.size(); ++c)
    block[c] = static_cast<std::uint8_t>((c * 7 + c / 11) % 256);
  return block;
}

Bytes Painted(const Block& heights, Rgba sky, Rgba ground, const std::vector<Stray>& strays) {
  Bytes rgba(kWidth * kProfileHeight * 4);
  for (std::size_t row = 0; row < kProfileHeight; ++row)
    for (std::size_t c = 0; c < kWidth; ++c) {
      const Rgba& colour = static_cast<int>(row) >= 255 - heights[c] ? ground : sky;
      std::copy(colour.begin(), colour.end(), &rgba[(row * kWidth + c) * 4]);
    }
  for (const Stray& s : strays)
    std::copy(s.colour.begin(), s.colour.end(), &rgba[(s.row * kWidth + s.column) * 4]);
  return rgba;
}

struct PictureCase {
  const char* name;
  Rgba sky, ground;
  std::vector<Stray> strays;
  // The heights painted, changed in these columns; or, when `refusal` is set, its words.
  std::vector<std::pair<std::size_t, int>> changed;
  const char* refusal = nullptr;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.name;
}

const Block kHills = Hills();
// The first row of column C's ground in kHills.
std::size_t Top(std::size_t c) {
  return 255u - kHills[c];
}

std::vector<PictureCase> Cases() {
  return {
      {"LightSkyOverGrass", kLightSky, kGrass, {}, {}},
      {"WhiteSkyOverBlack", kWhite, kBlack, {}, {}},
      {"BlueSkyOverDarkGreen", {0, 0, 255, 255}, {0, 100, 0, 255}, {}, {}},  // greys 29, 58
      {"PaleSkyOverWhite", Grey(200), kWhite, {}, {}},
      {"BlackOverWhiteAsEver", kBlack, kWhite, {}, {}},
      // Between the two greys 188 and 95: 141 is nearer the ground, 142 the sky.
      {"LightSkyEdgeNearerTheGround",
       kLightSky,
       kGrass,
       {{Top(10) - 1, 10, Grey(141)}},
       {{10, kHills[10] + 1}}},
      {"LightSkyEdgeNearerTheSky",
       kLightSky,
       kGrass,
       {{Top(10), 10, Grey(142)}},
       {{10, kHills[10] - 1}}},
      // Halfway between 200 and 100 counts as ground.
      {"HalfwayIsGround",
       Grey(200),
       Grey(100),
       {{Top(20) - 1, 20, Grey(150)}},
       {{20, kHills[20] + 1}}},
      {"SkyInsideTheGround",
       kLightSky,
       kGrass,
       {{254, 1234, kLightSky}},
       {},
       "column 1234 has sky at row 254"},
      {"GroundFloatingInTheSky",
       kWhite,
       kBlack,
       {{0, 77, kBlack}},
       {},
       "column 77 has sky at row 1 under its ground from row 0"},
      // Black over white: the grey rule as ever, the first ground from the top, whatever is
      // under it.
      {"BlackOverWhiteTakesTheFirstGround",
       kBlack,
       kWhite,
       {{Top(30) - 5, 30, kWhite}, {254, 40, kBlack}},
       {{30, kHills[30] + 5}}},
      // The same grey in another colour: the grey rule, which finds no ground.
      {"SameGreyOtherColour",
       {255, 0, 0, 255},
       Grey(76),
       {},
       {},
       "column 0 has no ground (no pixel grey 128 or lighter)"},
  };
}

class PictureRule : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureRule, ReadsThePaintedHeights) {
  const auto& c = GetParam();
  Block expected = kHills;
  for (const auto& [column, height] : c.changed)
    expected[column] = static_cast<std::uint8_t>(height);
  Block block{};
  block.fill(9);
  Problem problem;
  const bool ok = ReadProfile(kColumns, kProfileHeight, Painted(kHills, c.sky, c.ground, c.strays),
                              block, problem);
  if (c.refusal != nullptr) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(problem.message.find(c.refusal), 0u) << problem.message;
    Block untouched{};
    untouched.fill(9);
    EXPECT_EQ(block, untouched);
    return;
  }
  ASSERT_TRUE(ok) << problem.message;
  for (std::size_t i = 0; i < kWidth; ++i) ASSERT_EQ(block[i], expected[i]) << "column " << i;
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureRule, ::testing::ValuesIn(Cases()),
                         [](const auto& p) { return std::string(p.param.name); });

// When most of the top row is ground too, the two rows' colours are the same: the grey rule.
TEST(PictureRule, MostlyHighGroundFallsBackToTheGreyRule) {
  Block high{};
  high.fill(255);
  for (std::size_t c = 0; c < kWidth; c += 3) high[c] = 100;
  Block block{};
  Problem problem;
  EXPECT_TRUE(
      ReadProfile(kColumns, kProfileHeight, Painted(high, kBlack, kWhite, {}), block, problem));
  EXPECT_EQ(block, high);
  EXPECT_FALSE(
      ReadProfile(kColumns, kProfileHeight, Painted(high, kLightSky, kGrass, {}), block, problem));
  // Under the grey rule the light sky is ground and the grass sky: column 1 is all grass.
  EXPECT_EQ(problem.message, "column 1 has no ground (no pixel grey 128 or lighter)");
}

}  // namespace
}  // namespace marl::formats
