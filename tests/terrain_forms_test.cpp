// The forms' table: the name tells the form, each form's writer and reader give the block
// back, and a file too large for its form or a picture of the wrong size is refused unread.
#include "formats/terrain_forms.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/png_encoder.h"
#include "formats/profile.h"
#include "platform/image_decoder.h"

namespace marl::formats {
namespace {

struct NameCase {
  const char* name;
  const char* file;
  const char* extension;  // empty: no form
};
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class FormOfName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FormOfName, ByItsEndingInAnyCase) {
  const TerrainForm* form = FormNamed(GetParam().file);
  EXPECT_EQ(form == nullptr ? std::string() : std::string(form->extension), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormOfName,
    ::testing::Values(NameCase{"Raw", "t.ter", ".ter"}, NameCase{"Capitals", "T.PNG", ".png"},
                      NameCase{"Mixed", "level.Csv", ".csv"},
                      NameCase{"TwoDots", "a.b.csv", ".csv"},
                      NameCase{"OtherLast", "t.ter.bak", ""}, NameCase{"EndingAlone", ".ter", ""},
                      NameCase{"NoDot", "ter", ""}, NameCase{"Game", "vandrel2.exe", ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Forms, ListedInTheOrderMessagesName) {
  EXPECT_EQ(FormEndings(), ".png, .csv or .ter");
}

#ifndef __EMSCRIPTEN__
Block Ramp() {
  Block block{};
  for (std::size_t c = 0; c < block.size(); ++c) block[c] = static_cast<std::uint8_t>(c * 7);
  return block;
}

// Each form's writer, then its reader (a picture through the machine's decoder).
TEST(Forms, EachGivesTheBlockBack) {
  for (const TerrainForm& form : TerrainForms()) {
    SCOPED_TRACE(std::string(form.extension));
    const Bytes file = form.write(Ramp());
    EXPECT_LE(file.size(), form.most_bytes);
    EXPECT_TRUE(Spells(file, 0, form.signature));
    RgbaImage image;
    TerrainInput input{file};
    if (form.picture) {
      std::string error;
      ASSERT_TRUE(DecodeImage(file, image, error)) << error;
      input = {image.pixels, image.width, image.height};
    }
    Block block{};
    Problem problem;
    ASSERT_TRUE(form.read(input, block, problem)) << problem.message;
    EXPECT_EQ(block, Ramp());
  }
}
#endif

TEST(Forms, AFileLargerThanItsFormHoldsIsRefused) {
  for (const TerrainForm& form : TerrainForms()) {
    Problem problem;
    EXPECT_TRUE(CheckFileSize(form, form.most_bytes, problem)) << form.extension;
    ASSERT_FALSE(CheckFileSize(form, form.most_bytes + 1, problem)) << form.extension;
    EXPECT_EQ(problem.message, "is " + std::to_string(form.most_bytes + 1) +
                                   " bytes, more than a terrain's " + std::string(form.extension) +
                                   " file holds (" + std::to_string(form.most_bytes) + ")");
  }
  EXPECT_EQ(FormNamed("t.ter")->most_bytes, std::uint64_t{kColumns});
  EXPECT_EQ(FormNamed("t.csv")->most_bytes, std::uint64_t{16} << 20);
  EXPECT_EQ(FormNamed("t.png")->most_bytes, std::uint64_t{16} << 20);
}

// The first bytes of a PNG of that size (signature, then the header chunk).
Bytes PngHead(std::uint32_t width, std::uint32_t height) {
  Bytes head(kPngSignature.begin(), kPngSignature.end());
  const auto put = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      head.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  put(13);
  head.insert(head.end(), {'I', 'H', 'D', 'R'});
  put(width);
  put(height);
  return head;
}

TEST(Forms, APictureOfTheWrongSizeIsRefusedBeforeDecoding) {
  Problem problem;
  EXPECT_TRUE(CheckPictureHead(PngHead(kColumns, kProfileHeight), problem));
  ASSERT_FALSE(CheckPictureHead(PngHead(20000, 20000), problem));
  EXPECT_EQ(problem.message, "is 20000x20000 pixels; a terrain's profile is 3000x256");
  ASSERT_FALSE(CheckPictureHead(PngHead(0xFFFFFFFF, 256), problem));
  EXPECT_NE(problem.message.find("is 2147483647x256"), std::string::npos) << problem.message;
  // What is no PNG's header is the decoder's to name.
  const Bytes junk(kPictureHeadSize, 'x');
  EXPECT_TRUE(CheckPictureHead(junk, problem));
  Bytes cut = PngHead(1, 1);
  cut.resize(20);
  EXPECT_TRUE(CheckPictureHead(cut, problem));
}

}  // namespace
}  // namespace marl::formats
