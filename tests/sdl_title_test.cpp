#include "platform/hosts/sdl/sdl_title.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace marl {
namespace {

struct TitleCase {
  const char* name;
  std::string utf8;
  std::string latin1;
};

void PrintTo(const TitleCase& c, std::ostream* os) {
  *os << c.name;
}

class Latin1 : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Latin1, KeepsWhatFitsAndStandsInForTheRest) {
  EXPECT_EQ(Latin1Title(GetParam().utf8), GetParam().latin1);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, Latin1,
    ::testing::Values(TitleCase{"ascii", "vandrel2.exe", "vandrel2.exe"},
                      TitleCase{"em_dash", "*a.exe \xE2\x80\x94 marledit", "*a.exe - marledit"},
                      TitleCase{"latin1_letters", "k\xC3\xA4se.exe", "k\xE4se.exe"},
                      TitleCase{"beyond_latin1", "\xE6\x97\xA5\xF0\x9F\x98\x80.exe", "??.exe"},
                      TitleCase{"stray_byte", "a\x80z", "a?z"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace marl
