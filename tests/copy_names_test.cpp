// The stem a file's name gives a copy of the game: each one the save and load prompts take
// as it is, by the DOS names' rules; and the stems a link may name.
#include "formats/copy_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/dos_names.h"

namespace marl::formats {
namespace {

struct StemCase {
  const char* name;
  const char* file;
  const char* stem;
};
void PrintTo(const StemCase& c, std::ostream* os) {
  *os << c.name;
}

class StemOfName : public ::testing::TestWithParam<StemCase> {};

TEST_P(StemOfName, IsOneItemOfAValidDosName) {
  const std::string stem = CopyStem(GetParam().file);
  EXPECT_EQ(stem, GetParam().stem);
  if (stem.empty()) return;
  EXPECT_TRUE(IsCopyStem(stem));
  // The prompt's line gives the stem back as its one item, and the name resolves.
  EXPECT_EQ(TakeItem(stem), stem);
  EXPECT_EQ(ResolveDosName(stem + ".exe").error, 0);
}

INSTANTIATE_TEST_SUITE_P(Names, StemOfName,
                         ::testing::Values(StemCase{"Plain", "mymap.png", "mymap"},
                                           StemCase{"Capitals", "MyMap.CSV", "mymap"},
                                           StemCase{"BlankAndDots", "my map.v2.png", "my_map_v"},
                                           StemCase{"CutAtEight", "landscape.ter", "landscap"},
                                           StemCase{"NoDot", "hills", "hills"},
                                           StemCase{"RefusedSigns", "a+b,c;d.ter", "a_b_c_d"},
                                           StemCase{"MoreRefused", "[x]=<y>|?.png", "_x___y__"},
                                           StemCase{"Quote", "say\"hi\".csv", "say_hi_"},
                                           StemCase{"Slashes", "a\\b/c.ter", "a_b_c"},
                                           StemCase{"AllowedSigns", "a&b%c#d!.png", "a&b%c#d!"},
                                           StemCase{"OutsideAscii", "\xC3\xA9t\xC3\xA9.png", "_t_"},
                                           StemCase{"Control", "a\tb.png", "a_b"},
                                           StemCase{"NothingBeforeTheDot", ".png", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CopyStems, ALinkNamesOnlyWhatAStemIs) {
  for (const char* good : {"x", "mymap", "a&b%c#d!", "12345678", "vandrel2"})
    EXPECT_TRUE(IsCopyStem(good)) << good;
  for (const char* bad : {"", "MyMap", "ninenines", "a.b", "a b", "a,b", "a/b", "\xC3\xA9"})
    EXPECT_FALSE(IsCopyStem(bad)) << bad;
}

}  // namespace
}  // namespace marl::formats
