#include "platform/key_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marl {
namespace {

struct LayOutCase {
  const char* name;
  std::string_view action;
  std::size_t width;
  std::vector<std::string> lines;
};

class LayOut : public ::testing::TestWithParam<LayOutCase> {};

// The keys go with the first line only; each line is the action's words up to the width.
TEST_P(LayOut, BreaksTheActionAtBlanksWithinTheWidth) {
  const LayOutCase& c = GetParam();
  std::vector<std::string> lines;
  LayOutKeyEntry(KeyEntry{"F9", c.action}, c.width,
                 [&](std::string_view keys, std::string_view text) {
                   lines.push_back(std::string(keys) + "|" + std::string(text));
                 });
  EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, LayOut,
    ::testing::Values(
        LayOutCase{"fits", "save it", 7, {"F9|save it"}},
        LayOutCase{"breaks_at_the_last_blank",
                   "in the picture: the ground",
                   18,
                   {"F9|in the picture:", "|the ground"}},
        LayOutCase{
            "a_blank_at_the_width_ends_the_line", "abc def ghi", 3, {"F9|abc", "|def", "|ghi"}},
        LayOutCase{"a_long_word_keeps_its_own_line",
                   "a verylongword b",
                   5,
                   {"F9|a", "|verylongword", "|b"}},
        LayOutCase{"a_long_first_word", "verylongword b", 5, {"F9|verylongword", "|b"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Both lists come from the same entries: each line within its width, the keys' column and
// the margins included, and the lines of an entry giving back its whole action.
TEST(KeyEntries, FitTheHelpScreenAndTheHelpText) {
  for (const std::size_t width :
       {kHelpScreenWidth - kKeyColumnWidth, kHelpTextWidth - kHelpTextIndent}) {
    for (const KeyEntry& entry : kKeyEntries) {
      std::string joined;
      LayOutKeyEntry(entry, width, [&](std::string_view, std::string_view text) {
        EXPECT_LE(text.size(), width) << text;
        if (!joined.empty()) joined += ' ';
        joined += text;
      });
      EXPECT_EQ(joined, entry.action);
      EXPECT_LE(entry.keys.size(), kKeyColumnWidth) << entry.keys;
    }
  }
}

}  // namespace
}  // namespace marl
