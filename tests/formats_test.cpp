// The terrain's forms and the patches: round trips on terrains that hold every height, what
// the readers take and refuse, and the grey rule.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "formats/crc32.h"
#include "formats/csv.h"
#include "formats/patches.h"
#include "formats/png_encoder.h"
#include "formats/profile.h"
#include "formats/terrain_forms.h"
#include "tests/testing.h"
#ifndef __EMSCRIPTEN__
#include "platform/image_decoder.h"
#endif

namespace marl::formats {
namespace {

struct TerrainCase {
  const char* name;
  Block block;
};

void PrintTo(const TerrainCase& c, std::ostream* os) {
  *os << c.name;
}

// Every height 0 to 255 in some column, then the rest from the seed.
Block Seeded(unsigned seed) {
  // The standard fixes the numbers mt19937 gives for a seed, so a failing terrain is the same on
  // every machine. The cast keeps the low eight bits.
  std::mt19937 random(seed);
  Block block{};
  for (std::size_t c = 0; c < block.size(); ++c) block[c] = static_cast<std::uint8_t>(random());
  // Steps of 11 keep the 256 heights in different columns: with seed 1, height 0 goes to column 1
  // and height 255 to column 2806, still short of 3000, so no height overwrites another.
  for (unsigned h = 0; h < 256; ++h)
    block[(h * 11 + seed) % block.size()] = static_cast<std::uint8_t>(h);
  return block;
}

Block Filled(std::uint8_t value) {
  Block block;
  block.fill(value);
  return block;
}

// Random terrains, a regular one and the two extremes. The ramp starts again at 0 every 256
// columns, so column 2999 has height 183. AllZero leaves one row of ground in the profile picture
// and AllTop fills it.
std::vector<TerrainCase> Terrains() {
  Block ramp{};
  for (std::size_t c = 0; c < ramp.size(); ++c) ramp[c] = static_cast<std::uint8_t>(c % 256);
  return {{"Seed1", Seeded(1)}, {"Seed2", Seeded(2)},   {"Seed3", Seeded(3)},
          {"Ramp", ramp},       {"AllZero", Filled(0)}, {"AllTop", Filled(255)}};
}

class TerrainRoundTrip : public ::testing::TestWithParam<TerrainCase> {};

// The form is one byte a column with nothing around it, so its length alone can be checked before
// it is read back.
TEST_P(TerrainRoundTrip, Ter) {
  const Block& block = GetParam().block;
  const Bytes bytes = TerBytes(block);
  ASSERT_EQ(bytes.size(), std::size_t{kColumns});
  Block back{};
  Problem problem;
  ASSERT_TRUE(ReadTer(bytes, back, problem)) << problem.message;
  EXPECT_EQ(back, block);
}

// Besides the round trip this pins the exact text at both ends, so that a change of header, order
// or line end shows even if the reader would still take it.
TEST_P(TerrainRoundTrip, Csv) {
  const Block& block = GetParam().block;
  const std::string text = CsvText(block);
  ASSERT_TRUE(text.starts_with("column,height\n0," + std::to_string(block[0]) + "\n"));
  ASSERT_TRUE(text.ends_with("\n" + std::to_string(kColumns - 1) + "," +
                             std::to_string(block[std::size_t{kColumns} - 1]) + "\n"));
  // One line end for the header and one for each of the 3000 rows, the last row included.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kColumns + 1);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  Block back{};
  Problem problem;
  ASSERT_TRUE(ReadCsv(text, back, problem)) << problem.line << ": " << problem.message;
  EXPECT_EQ(back, block);
}

// Pixels lie row by row from the top, one byte each. Height 0 gives top 255, so the bottom row
// alone is white; height 255 gives top 0, a column white throughout.
TEST_P(TerrainRoundTrip, ProfileRule) {
  const Block& block = GetParam().block;
  const Bytes pixels = ProfilePixels(block);
  ASSERT_EQ(pixels.size(), std::size_t{kColumns} * 256u);
  // Every seventh column is looked at, 429 of them, over its full 256 rows.
  for (std::size_t c = 0; c < std::size_t{kColumns}; c += 7) {
    const int top = 255 - block[c];  // the ground's first row
    for (int row = 0; row < 256; ++row)
      ASSERT_EQ(pixels[static_cast<std::size_t>(row) * std::size_t{kColumns} + c],
                row >= top ? 255 : 0)
          << "column " << c << " row " << row;
  }
}

#ifndef __EMSCRIPTEN__
// The picture the encoder writes, read back by the machine's own decoder.
TEST_P(TerrainRoundTrip, PngThroughTheDecoder) {
  const Block& block = GetParam().block;
  const Bytes png = EncodePng(kColumns, kProfileHeight, PngColour::kGrey, ProfilePixels(block));
  // The picture is 3000 * 256 = 768000 bytes before packing, so an encoder that merely stored them
  // would be far over this bound.
  EXPECT_LT(png.size(), 60000u) << "the encoder should find the repeats";
  RgbaImage image;
  std::string error;
  ASSERT_TRUE(DecodeImage(png, image, error)) << error;
  ASSERT_EQ(image.width, kColumns);
  ASSERT_EQ(image.height, 256);
  const Bytes grey = ProfilePixels(block);
  // The decoder gives four bytes a pixel where ProfilePixels gives one, hence i * 4 for red and i
  // * 4 + 3 for alpha. Alpha has to be full, because the grey rule scales by it.
  for (std::size_t i = 0; i < grey.size(); ++i) {
    ASSERT_EQ(image.pixels[i * 4], grey[i]) << i;
    ASSERT_EQ(image.pixels[i * 4 + 3], 255) << i;
  }
  Block back{};
  Problem problem;
  ASSERT_TRUE(ReadProfile(image.width, image.height, image.pixels, back, problem))
      << problem.message;
  EXPECT_EQ(back, block);
}
#endif

// Both kinds of patch go through ApplyPatch, which has to tell them apart by their bytes.
TEST_P(TerrainRoundTrip, PatchesGiveTheNewFileBack) {
  const Bytes old_file = testing::PatternBytes(50000);
  Bytes new_file = old_file;
  Problem problem;
  ASSERT_TRUE(PutBlock(new_file, GetParam().block, problem));
  Bytes grown = new_file;
  grown.resize(52000, 0);  // zeros past OLD's end still have to be written
  // One target is as long as the old file, the other 2000 bytes longer.
  for (const Bytes* target : {&new_file, &grown}) {
    Bytes ips;
    ASSERT_TRUE(MakeIps(old_file, *target, ips, problem)) << problem.message;
    Bytes result;
    ASSERT_TRUE(ApplyPatch(ips, old_file, result, problem)) << problem.message;
    EXPECT_EQ(result, *target);
    const Bytes bps = MakeBps(old_file, *target);
    // Cleared so that the result of the IPS patch cannot pass for that of the BPS patch.
    result.clear();
    ASSERT_TRUE(ApplyPatch(bps, old_file, result, problem)) << problem.message;
    EXPECT_EQ(result, *target);
  }
}

INSTANTIATE_TEST_SUITE_P(Terrains, TerrainRoundTrip, ::testing::ValuesIn(Terrains()),
                         [](const auto& test) { return std::string(test.param.name); });

// Reading is lenient and writing is not: a column whose byte lies past the end of the file reads
// as height 0, but a terrain is refused rather than cut or the file made longer.
TEST(GameBlock, ShortFilesReadZerosAndCannotTakeATerrain) {
  const Bytes game = testing::PatternBytes(44000);
  const Block block = BlockOf(game);
  for (std::size_t c = 0; c < std::size_t{kColumns}; ++c)
    ASSERT_EQ(block[c], kTerrainBlockOffset + c < game.size() ? game[kTerrainBlockOffset + c] : 0)
        << c;
  Bytes target = game;
  Problem problem;
  EXPECT_FALSE(PutBlock(target, block, problem));
  EXPECT_NE(problem.message.find("45563"), std::string::npos) << problem.message;
  // The refused file is as it was, with no part of the block written.
  EXPECT_EQ(target, game);
  // The file ends exactly where the block does, so the last column is the file's last byte.
  Bytes whole = testing::PatternBytes(kTerrainBlockEnd);
  const Block ramp = Seeded(9);
  ASSERT_TRUE(PutBlock(whole, ramp, problem));
  EXPECT_EQ(BlockOf(whole), ramp);
  // The bytes in front of the block must be untouched. This relies on PatternBytes giving the same
  // leading bytes whatever length is asked for.
  EXPECT_TRUE(std::equal(whole.begin(),
                         whole.begin() + static_cast<std::ptrdiff_t>(kTerrainBlockOffset),
                         testing::PatternBytes(kTerrainBlockOffset).begin()));
}

// The sizes include one byte too few and one too many. The input is made of ones and the block of
// sevens, so even a partial copy would show in the last check.
TEST(Ter, RefusesAnyOtherSize) {
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{kColumns} - 1, std::size_t{kColumns} + 1, std::size_t{50000}}) {
    Block block = Filled(7);
    Problem problem;
    EXPECT_FALSE(ReadTer(Bytes(size, 1), block, problem)) << size;
    EXPECT_NE(problem.message.find(std::to_string(size) + " bytes"), std::string::npos)
        << problem.message;
    EXPECT_EQ(block, Filled(7));
  }
}

// CSV as other programs write it.
std::string Rows(std::string_view line_end, std::string_view left = "",
                 std::string_view right = "") {
  // Rows without a header, which the caller adds. The blanks in left and right go around both
  // fields, inside the line end.
  std::string text;
  for (int c = 0; c < kColumns; ++c)
    text += std::string(left) + std::to_string(c) + std::string(right) + "," + std::string(left) +
            std::to_string(c % 256) + std::string(right) + std::string(line_end);
  return text;
}

// The ramp as a spreadsheet writes it: each field between `quote`s with `blank` around them,
// the height followed by `fraction` (",0", ".00"), fields split by `separator`.
std::string Dialect(char separator, std::string_view quote, std::string_view fraction,
                    std::string_view line_end, std::string_view blank = "") {
  // The fraction goes inside the quotes and on the height alone. With ';', a double quote and
  // ",0", column 300 becomes "300";"44,0", since 300 % 256 is 44.
  const std::string q(quote);
  const std::string b(blank);
  std::string text;
  for (int c = 0; c < kColumns; ++c)
    text += b + q + std::to_string(c) + q + b + separator + b + q + std::to_string(c % 256) +
            std::string(fraction) + q + b + std::string(line_end);
  return text;
}

struct CsvCase {
  const char* name;
  std::string text;
};
void PrintTo(const CsvCase& c, std::ostream* os) {
  *os << c.name;
}

// Many spellings of one terrain: each must read as the same ramp.
class CsvTaken : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvTaken, GivesTheRamp) {
  Block expected{};
  for (std::size_t c = 0; c < expected.size(); ++c)
    expected[c] = static_cast<std::uint8_t>(c % 256);
  Block block{};
  Problem problem;
  ASSERT_TRUE(ReadCsv(GetParam().text, block, problem)) << problem.line << ": " << problem.message;
  EXPECT_EQ(block, expected);
}

// The mark's literal ends before "column" because a hex escape takes as many hex digits as follow,
// and the c would join \xBF. Decimal commas appear with semicolons or tabs between the fields,
// where they cannot be taken for a separator. AnyHeader has three fields above rows of two, so a
// header is not held to the shape of a row.
INSTANTIATE_TEST_SUITE_P(
    Csv, CsvTaken,
    ::testing::Values(
        CsvCase{"AsWritten", "column,height\n" + Rows("\n")},
        CsvCase{"ByteOrderMark",
                "\xEF\xBB\xBF"
                "column,height\n" +
                    Rows("\n")},
        CsvCase{"Crlf", "column,height\r\n" + Rows("\r\n")}, CsvCase{"NoHeader", Rows("\n")},
        CsvCase{"NoHeaderWithMark", "\xEF\xBB\xBF" + Rows("\r\n")},
        CsvCase{"BlanksAroundFields", " column , height \n" + Rows("\n", " \t", "  ")},
        CsvCase{"BlankLinesAtTheEnd", "column,height\n" + Rows("\n") + "\n  \n\r\n"},
        CsvCase{"NoLastLineEnd", "column,height\n" + Rows("\n").substr(0, Rows("\n").size() - 1)},
        CsvCase{"HeaderInCapitals", "Column,Height\n" + Rows("\n")},
        CsvCase{"SpreadsheetSemicolons",
                "\"x\";\"y\"\r\n" + Dialect(';', "\"", ",0", "\r\n") + "\r\n"},
        CsvCase{"SemicolonsDecimalPoint", "x;y\n" + Dialect(';', "", ".0", "\n")},
        CsvCase{"SemicolonsNoHeader", Dialect(';', "", "", "\n")},
        CsvCase{"TabsDecimalComma", "x\ty\n" + Dialect('\t', "", ",00", "\n")},
        CsvCase{"TabsQuotedNoHeader", Dialect('\t', "\"", "", "\r\n")},
        CsvCase{"CommasQuoted", "\"column\",\"height\"\n" + Dialect(',', "\"", "", "\n")},
        CsvCase{"CommasDecimalPoint", Dialect(',', "", ".000", "\n")},
        CsvCase{"AnyHeader", "Spalte;H\xC3\xB6he;Notiz\n" + Dialect(';', "", "", "\n")},
        CsvCase{"QuotesAmongBlanks", "x;y\n" + Dialect(';', "\"", ",0", "\n", " ")}),
    [](const auto& test) { return std::string(test.param.name); });

struct CsvRefusal {
  const char* name;
  std::string text;
  // Counted from 1, with the header as a line of its own.
  int line;
  // A part of the message that must appear, not the whole.
  const char* says;
};
void PrintTo(const CsvRefusal& c, std::ostream* os) {
  *os << c.name;
}

std::string RampWith(int column, const std::string& line) {
  std::string text = "column,height\n";
  for (int c = 0; c < kColumns; ++c)
    text += c == column ? line + "\n" : std::to_string(c) + "," + std::to_string(c % 256) + "\n";
  return text;
}

class CsvRefused : public ::testing::TestWithParam<CsvRefusal> {};

// The block starts filled with nines, so heights read before the bad line would be seen if they
// had been stored.
TEST_P(CsvRefused, NamesTheLine) {
  Block block = Filled(9);
  Problem problem;
  ASSERT_FALSE(ReadCsv(GetParam().text, block, problem));
  EXPECT_EQ(problem.line, GetParam().line) << problem.message;
  EXPECT_NE(problem.message.find(GetParam().says), std::string::npos) << problem.message;
  EXPECT_EQ(block, Filled(9)) << "nothing is taken from a refused table";
}

INSTANTIATE_TEST_SUITE_P(
    Csv, CsvRefused,
    ::testing::Values(
        CsvRefusal{"HeightAbove255", RampWith(10, "10,256"), 12, "height 256 is outside 0 to 255"},
        CsvRefusal{"NegativeHeight", RampWith(0, "0,-1"), 2, "height -1 is outside 0 to 255"},
        CsvRefusal{"HugeHeight", RampWith(5, "5,99999999999999999999"), 7, "outside 0 to 255"},
        CsvRefusal{"ColumnOutOfOrder", RampWith(3, "4,3"), 5, "column 4 where 3 comes next"},
        CsvRefusal{"TooFewRows", "column,height\n0,1\n1,2\n", 3, "after column 1; 3000 rows"},
        CsvRefusal{"Empty", "", 1, "3000 rows are needed"},
        CsvRefusal{"TooManyRows", RampWith(-1, "") + std::to_string(kColumns) + ",1\n", 3002,
                   "past the last column"},
        CsvRefusal{"BlankLineAmongRows", "column,height\n0,1\n\n1,2\n", 3, "blank line"},
        CsvRefusal{"ThreeFields", RampWith(7, "7,7,7"), 9, "two fields"},
        CsvRefusal{"HeightNotANumber", RampWith(8, "8,high"), 10, "height is not a whole number"},
        CsvRefusal{"ColumnNotANumber", RampWith(8, "x8,8"), 10, "column is not a whole number"},
        CsvRefusal{"HugeHeightQuotedWhole", RampWith(5, "5,1000000000"), 7,
                   "height 1000000000 is outside 0 to 255"},
        CsvRefusal{"HugeColumnQuotedWhole", RampWith(3, "1000000000,3"), 5,
                   "column 1000000000 where 3 comes next"},
        CsvRefusal{"LongValueCut", RampWith(5, "5," + std::string(45, '9')), 7,
                   "height 9999999999999999999999999999999999999999... is outside"},
        CsvRefusal{"FortyDigitsWhole", RampWith(5, "5," + std::string(40, '9')), 7,
                   "height 9999999999999999999999999999999999999999 is outside"},
        CsvRefusal{"FractionNotWhole", RampWith(5, "5,5.5"), 7, "height is not a whole number"},
        CsvRefusal{"PointWithoutFraction", RampWith(5, "5,5."), 7, "height is not a whole number"},
        CsvRefusal{"ColumnFraction", RampWith(5, "5.25,5"), 7, "column is not a whole number"},
        CsvRefusal{"DecimalCommaAmongCommas", RampWith(5, "5,5,0"), 7, "two fields"},
        CsvRefusal{"CommaAmongSemicolons", "x;y\n0;0\n1,1\n", 3, "not two fields column;height"},
        CsvRefusal{"QuoteNotClosed", "x;y\n0;\"0\n", 2, "quoted field"},
        CsvRefusal{"TextAfterAQuote", "x;y\n0;\"0\"0\n", 2, "quoted field"},
        CsvRefusal{"TabFileWithThreeFields", "x\ty\n0\t0\t0\n", 2,
                   "not two fields column and height with a tab between"}),
    [](const auto& test) { return std::string(test.param.name); });

struct GreyCase {
  const char* name;
  // The colour and its alpha, then the grey expected from them.
  std::uint8_t r, g, b, a, grey;
};
void PrintTo(const GreyCase& c, std::ostream* os) {
  *os << c.name;
}

class GreyRule : public ::testing::TestWithParam<GreyCase> {};

// The fraction is dropped, not rounded: pure green weighs 149.685 and gives 149, where rounding
// would give 150.
TEST_P(GreyRule, Truncates) {
  const GreyCase& c = GetParam();
  EXPECT_EQ(Grey(c.r, c.g, c.b, c.a), c.grey);
}

// White and Grey128 must come out at exactly 255 and 128, so weights whose sum falls even slightly
// short of one would fail after truncation. WhiteHalfCovered and WhiteJustUnderHalf lie on the two
// sides of the limit between ground and sky.
INSTANTIATE_TEST_SUITE_P(Profile, GreyRule,
                         ::testing::Values(GreyCase{"White", 255, 255, 255, 255, 255},
                                           GreyCase{"Black", 0, 0, 0, 255, 0},
                                           GreyCase{"Grey128", 128, 128, 128, 255, 128},
                                           GreyCase{"Red", 255, 0, 0, 255, 76},     // 76.245
                                           GreyCase{"Green", 0, 255, 0, 255, 149},  // 149.685
                                           GreyCase{"Blue", 0, 0, 255, 255, 29},    // 29.07
                                           GreyCase{"Mixed", 200, 100, 50, 200,
                                                    97},  // 124.2, then 124 * 200 / 255 = 97.25
                                           GreyCase{"WhiteHalfCovered", 255, 255, 255, 128, 128},
                                           GreyCase{"WhiteJustUnderHalf", 255, 255, 255, 127, 127},
                                           GreyCase{"Transparent", 255, 255, 255, 0, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Profile, GroundIsTheFirstRowFromTheTopAtGrey128) {
  // Every column white on its bottom row (height 0), column 5 with greys from the top.
  Bytes rgba(std::size_t{kColumns} * 256u * 4u, 0);
  // Row 255 is the bottom one. The other pixels stay transparent black, which is sky, so a column
  // not touched below has height 0.
  for (std::size_t c = 0; c < std::size_t{kColumns}; ++c)
    std::fill_n(rgba.begin() + static_cast<std::ptrdiff_t>((255 * std::size_t{kColumns} + c) * 4),
                4, 255);
  // Sets one pixel; row counts from the top, so ground first met in row r means height 255 - r.
  auto put = [&](std::size_t row, std::size_t column, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b, std::uint8_t a) {
    const std::size_t at = (row * std::size_t{kColumns} + column) * 4;
    rgba[at] = r;
    rgba[at + 1] = g;
    rgba[at + 2] = b;
    rgba[at + 3] = a;
  };
  put(3, 5, 127, 127, 127, 255);   // grey 127: sky
  put(4, 5, 255, 255, 255, 127);   // white under alpha 127: grey 127, sky
  put(6, 5, 128, 128, 128, 255);   // grey 128: ground, height 249
  put(10, 5, 255, 255, 255, 255);  // below the ground's top: no matter
  put(0, 6, 255, 0, 0, 255);       // red is grey 76: sky
  put(1, 6, 0, 255, 0, 255);       // green is grey 149: ground, height 254
  put(0, 7, 255, 255, 255, 255);   // top row: height 255
  Block block{};
  Problem problem;
  ASSERT_TRUE(ReadProfile(kColumns, 256, rgba, block, problem)) << problem.message;
  // Rows 3 and 4 are just too dark, row 6 is the first ground, and 255 - 6 = 249. Row 10 is
  // brighter but lower down, so it changes nothing.
  EXPECT_EQ(block[5], 249);
  EXPECT_EQ(block[6], 254);
  EXPECT_EQ(block[7], 255);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[std::size_t{kColumns} - 1], 0);
}

TEST(Profile, RefusesOtherSizesAndColumnsWithoutGround) {
  Block block = Filled(3);
  Problem problem;
  // The pixel buffer has the right length for the size given with it, so it is the size that is
  // refused and not a mismatch between the two.
  EXPECT_FALSE(ReadProfile(kColumns - 1, 256, Bytes((std::size_t{kColumns} - 1) * 256u * 4u, 255),
                           block, problem));
  EXPECT_NE(problem.message.find("2999x256"), std::string::npos) << problem.message;
  EXPECT_FALSE(
      ReadProfile(kColumns, 255, Bytes(std::size_t{kColumns} * 255u * 4u, 255), block, problem));
  EXPECT_NE(problem.message.find("3000x255"), std::string::npos) << problem.message;
  Bytes rgba = ProfilePixels(Filled(0));
  Bytes four;
  // ReadProfile takes four bytes a pixel, so each grey is spread over red, green and blue with
  // full alpha.
  for (const std::uint8_t v : rgba) four.insert(four.end(), {v, v, v, 255});
  const std::size_t at =
      (255u * std::size_t{kColumns} + 1234u) * 4u;  // the only ground of column 1234
  // At height 0 the ground is the bottom row alone, so blackening this one pixel leaves its column
  // without any.
  four[at] = four[at + 1] = four[at + 2] = 0;
  EXPECT_FALSE(ReadProfile(kColumns, 256, four, block, problem));
  EXPECT_NE(problem.message.find("column 1234 has no ground"), std::string::npos)
      << problem.message;
  // Columns 0 to 1233 could be read, yet none of them was stored: the block changes when the whole
  // picture is good or not at all.
  EXPECT_EQ(block, Filled(3));
}

// CBF43926 is the usual check value of this CRC for the digits 1 to 9.
TEST(Crc32, KnownValues) {
  const std::string_view check = "123456789";
  const Bytes bytes(check.begin(), check.end());
  EXPECT_EQ(Crc32(bytes), 0xCBF43926u);
  // Passing the CRC of the first four bytes as the start value for the rest gives the CRC of the
  // whole, so data can be summed in pieces.
  EXPECT_EQ(Crc32(ByteView(bytes).subspan(4), Crc32(ByteView(bytes).first(4))), 0xCBF43926u);
  EXPECT_EQ(Crc32({}), 0u);
}

// Takes ints so that characters and numbers can be mixed in one list without narrowing errors;
// each is cut to a byte.
Bytes Of(std::initializer_list<int> values) {
  Bytes bytes;
  for (const int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

// A record is a three-byte offset and a two-byte length, high byte first, then the data. Length 0
// marks a run: a two-byte count and the byte to repeat.
TEST(Ips, RunRecordsAndTheLengthAfterEof) {
  const Bytes old_file = Of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // 'PATCH', a record at 1 (two bytes), a run of four 0xAA at 6, one past the end at 12, 'EOF'.
  Bytes patch = Of({'P', 'A', 'T', 'C', 'H',  0, 0, 1,  0, 2, 0x21, 0x22, 0,   0,  6,
                    0,   0,   0,   4,   0xAA, 0, 0, 12, 0, 1, 0x77, 'E',  'O', 'F'});
  Bytes result;
  Problem problem;
  ASSERT_TRUE(ApplyIps(patch, old_file, result, problem)) << problem.message;
  // The run at 6 replaces the last four old bytes. The record at 12 lies beyond the ten-byte file,
  // so positions 10 and 11 are filled with zeros and the result is 13 bytes long.
  EXPECT_EQ(result, Of({1, 0x21, 0x22, 4, 5, 6, 0xAA, 0xAA, 0xAA, 0xAA, 0, 0, 0x77}));
  // Three bytes after 'EOF' give the final length, here 5, and the result is cut to it once the
  // records are in.
  patch.insert(patch.end(), {0, 0, 5});  // cut to five bytes
  ASSERT_TRUE(ApplyIps(patch, old_file, result, problem)) << problem.message;
  EXPECT_EQ(result, Of({1, 0x21, 0x22, 4, 5}));
}

// 0x454F46 as a three-byte offset is the letters E, O, F, which a reader would take for the end of
// the patch.
TEST(Ips, NoRecordStartsAtTheOffsetThatSpellsEof) {
  Bytes old_file(0x454F46 + 20, 0);
  Bytes new_file = old_file;
  // The first changed byte is right at that offset, so the record has to start one byte earlier
  // and carry an unchanged 0 in front of the new 1 and 2.
  new_file[0x454F46] = 1;
  new_file[0x454F47] = 2;
  Bytes patch;
  Problem problem;
  ASSERT_TRUE(MakeIps(old_file, new_file, patch, problem)) << problem.message;
  // One record, a byte early: 'PATCH', 45 4F 45, length 3, then 'EOF'.
  EXPECT_EQ(patch, Of({'P', 'A', 'T', 'C', 'H', 0x45, 0x4F, 0x45, 0, 3, 0, 1, 2, 'E', 'O', 'F'}));
  Bytes result;
  ASSERT_TRUE(ApplyIps(patch, old_file, result, problem)) << problem.message;
  EXPECT_EQ(result, new_file);
}

TEST(Ips, RefusesWhatItCannotSay) {
  Bytes patch;
  Problem problem;
  // The new file is one byte shorter than the old one, which MakeIps does not write.
  EXPECT_FALSE(MakeIps(Bytes(10, 0), Bytes(9, 0), patch, problem));
  EXPECT_NE(problem.message.find("at least as long"), std::string::npos) << problem.message;
  // One byte over 16 MiB; a three-byte offset reaches no further than 2^24 - 1.
  EXPECT_FALSE(MakeIps(Bytes(10, 0), Bytes((1u << 24) + 1, 0), patch, problem));
  EXPECT_NE(problem.message.find("16 MiB"), std::string::npos) << problem.message;
}

struct DamagedPatch {
  const char* name;
  Bytes patch;
  const char* says;
};
void PrintTo(const DamagedPatch& c, std::ostream* os) {
  *os << c.name;
}

// Starts from good patches and damages each in one way, so that the message can be tied to its
// cause. IpsCutInARecord keeps 100 bytes and IpsWithoutEof drops the last three. IpsStrayBytes
// adds two, because three bytes after 'EOF' would be a valid length. BpsCut loses one byte of the
// closing CRC.
std::vector<DamagedPatch> DamagedPatches() {
  const Bytes old_file = testing::PatternBytes(50000);
  Bytes new_file = old_file;
  // Changing every third byte leaves unchanged ones between, so the patch is well over the 100
  // bytes to which one case cuts it.
  for (std::size_t i = kTerrainBlockOffset; i < kTerrainBlockEnd; i += 3)
    new_file[i] = static_cast<std::uint8_t>(i);
  Bytes ips;
  Problem problem;
  MakeIps(old_file, new_file, ips, problem);
  const Bytes bps = MakeBps(old_file, new_file);
  Bytes other_source = old_file;
  // One flipped bit keeps the length the same, so the source's CRC has to tell this file from the
  // right one. The longer source below is told by its size, 50001 against 50000.
  other_source[0] ^= 1;
  Bytes longer_source = old_file;
  longer_source.push_back(0);
  return {
      {"IpsCutInARecord", Bytes(ips.begin(), ips.begin() + 100), "cut short"},
      {"IpsWithoutEof", Bytes(ips.begin(), ips.end() - 3), "without \"EOF\""},
      {"IpsStrayBytes",
       [&] {
         Bytes p = ips;
         p.insert(p.end(), {1, 2});
         return p;
       }(),
       "stray"},
      {"BpsCut", Bytes(bps.begin(), bps.end() - 1), "CRC-32 does not match"},
      {"BpsForAnotherFile", MakeBps(other_source, new_file), "made for another file"},
      {"BpsForALongerFile", MakeBps(longer_source, new_file),
       "made for another file: its source is 50001 bytes"},
      {"Neither", Of({'H', 'E', 'L', 'L', 'O'}), "neither an IPS patch"},
      {"Empty", {}, "neither"},
  };
}

class PatchRefused : public ::testing::TestWithParam<DamagedPatch> {};

// The result starts as a single 42 and must still be that afterwards: a refused patch hands over
// nothing, not even the part that could be applied.
TEST_P(PatchRefused, SaysWhy) {
  const Bytes old_file = testing::PatternBytes(50000);
  Bytes result = Of({42});
  Problem problem;
  EXPECT_FALSE(ApplyPatch(GetParam().patch, old_file, result, problem));
  EXPECT_NE(problem.message.find(GetParam().says), std::string::npos) << problem.message;
  EXPECT_EQ(result, Of({42}));
}

INSTANTIATE_TEST_SUITE_P(Patches, PatchRefused, ::testing::ValuesIn(DamagedPatches()),
                         [](const auto& test) { return std::string(test.param.name); });

// Beat's numbers, spelled out by hand: 7 bits a byte, the top bit ends the number, each longer
// spelling starting where the shorter ones end.
void Number(Bytes& out, std::uint64_t value) {
  while (true) {
    const std::uint8_t low = value & 0x7F;
    value >>= 7;
    if (value == 0) {
      out.push_back(static_cast<std::uint8_t>(0x80 | low));
      break;
    }
    out.push_back(low);
    // Two-byte numbers start at 128, not 0, so one is taken off before going on. 127 is the single
    // byte FF and 128 is 00 80; 200 is 48 80, read back as 72 + (0 + 1) * 128.
    value--;
  }
}

// Low byte first, as the three CRCs at the end of a BPS patch are stored.
void Le32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Each action is the number (length - 1) * 4 + kind, with kind 0 for source read, 1 for target
// read, 2 for source copy and 3 for target copy. The lengths 2, 2, 3, 2 and 3 add up to the 12
// bytes of the target.
TEST(Bps, AllFourActions) {
  const Bytes source = Of({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
  const Bytes target = Of({'a', 'b', 'X', 'Y', 'X', 'Y', 'X', 'f', 'g', 'c', 'd', 'e'});
  Bytes patch = Of({'B', 'P', 'S', '1'});
  Number(patch, source.size());
  Number(patch, target.size());
  Number(patch, 3);
  patch.insert(patch.end(), {'m', 'e', 't'});  // metadata, skipped
  // A source read takes the bytes at the position the output has reached, here 0, so it needs no
  // offset.
  Number(patch, (2 - 1) << 2 | 0);             // source read "ab"
  Number(patch, (2 - 1) << 2 | 1);             // target read "XY"
  patch.insert(patch.end(), {'X', 'Y'});
  // The output stands at 4 and the copy starts at 2. Its third byte is position 4, which this same
  // copy has just written, so the bytes must be copied one by one from the front.
  Number(patch, (3 - 1) << 2 | 3);  // target copy "XYX" from +2, over itself
  Number(patch, 2 << 1);
  Number(patch, (2 - 1) << 2 | 2);  // source copy "fg" from +5
  Number(patch, 5 << 1);
  // Copy offsets are relative to where the last copy of that kind ended: "fg" left the source at
  // 7, and back 5 is 2, the "c". The lowest bit of the offset number is the sign.
  Number(patch, (3 - 1) << 2 | 2);  // source copy "cde": from 7, back 5
  Number(patch, 5 << 1 | 1);
  Le32(patch, Crc32(source));
  Le32(patch, Crc32(target));
  // Comes last because it covers everything before it, the other two CRCs included. The argument
  // is worked out before Le32 adds its bytes.
  Le32(patch, Crc32(patch));
  Bytes result;
  Problem problem;
  ASSERT_TRUE(ApplyBps(patch, source, result, problem)) << problem.message;
  EXPECT_EQ(result, target);
}

// Empty files on either side leave one direction with nothing to copy from and the other with
// nothing to write.
TEST(Bps, IdenticalAndEmptyFiles) {
  const Bytes game = testing::PatternBytes(1000);
  for (const auto& [from, to] :
       {std::pair{game, game}, std::pair{Bytes{}, game}, std::pair{game, Bytes{}}}) {
    const Bytes patch = MakeBps(from, to);
    // Starts with a stray byte, so for the empty target ApplyBps has to clear the result rather
    // than leave it alone.
    Bytes result = Of({1});
    Problem problem;
    ASSERT_TRUE(ApplyBps(patch, from, result, problem)) << problem.message;
    EXPECT_EQ(result, to);
  }
}

}  // namespace
}  // namespace marl::formats
