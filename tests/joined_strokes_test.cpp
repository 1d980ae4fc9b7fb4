/*
 * Checks how pointer strokes set terrain heights when the gaps between samples are filled with a
 * straight line, and when they are not. Scripted pointer samples and closing keys go through the
 * whole editor, and the global Heights it leaves are compared with the sample terrain. View pixel
 * x is terrain column x + 100, and row y gives height 199 - y. The rounding rule is also tested by
 * itself, and so are undo and the number of redraws.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "editor/joined_stroke.h"
#include "editor/main_loop.h"
#include "editor/state.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

// Position in screen pixels, with the mask of buttons held there.
struct Sample {
  int buttons, x, y;
};

struct JoinCase {
  const char* name;
  bool joined;
  std::vector<Sample> samples;  // a release and the end follow
  std::map<int, int> heights;   // pixel column of the view (ViewLeft 100) -> height
};

void PrintTo(const JoinCase& c, std::ostream* os) {
  *os << c.name;
}

class Strokes : public ::testing::TestWithParam<JoinCase> {
 protected:
  // The editor run needs the game file, so it is written before each test body.
  void SetUp() override { testing::WriteBytes("vandrel2.exe", SampleGameFile()); }
  testing::TempDir dir_;
};

// clang-format off
const JoinCase kJoinCases[] = {
    {"RisingStepJoined", true, {{1, 10, 100}, {1, 16, 94}},
     {{10, 99}, {11, 100}, {12, 101}, {13, 102}, {14, 103}, {15, 104}, {16, 105}}},
    {"RisingStepAsPointsByDefault", false, {{1, 10, 100}, {1, 16, 94}}, {{10, 99}, {16, 105}}},
    {"HalfRoundsUp", true, {{1, 0, 10}, {1, 2, 11}}, {{0, 189}, {1, 188}, {2, 188}}},
    {"HalfRoundsUpGoingLeft", true, {{1, 20, 11}, {1, 18, 10}}, {{20, 188}, {19, 188}, {18, 189}}},
    {"ThirdsRoundToNearest", true, {{1, 30, 0}, {1, 33, 2}},
     {{30, 199}, {31, 198}, {32, 198}, {33, 197}}},
    {"AcrossTheWholeView", true, {{1, 0, 179}, {1, 319, 0}},
     {}},  // filled in below
    {"NeighboursNeedNoJoin", true, {{1, 5, 50}, {1, 6, 60}}, {{5, 149}, {6, 139}}},
    {"FirstSampleOfAStroke", true, {{1, 10, 100}, {0, 10, 100}, {1, 20, 50}},
     {{10, 99}, {20, 149}}},
    {"AnotherMaskBetween", true, {{1, 10, 100}, {3, 13, 100}, {1, 20, 50}},
     {{10, 99}, {20, 149}}},
    {"OneSampleBelowTheView", true, {{1, 10, 100}, {1, 20, 185}, {1, 30, 50}},
     {{10, 99}, {30, 149}}},
    {"LastRowOfTheView", true, {{1, 40, 179}, {1, 44, 175}},
     {{40, 20}, {41, 21}, {42, 22}, {43, 23}, {44, 24}}},
};
// clang-format on

std::map<int, int> Expected(const JoinCase& c) {
  // This case sets all 320 columns, so its heights are computed here and its table entry stays
  // empty.
  if (std::string(c.name) != "AcrossTheWholeView") return c.heights;
  std::map<int, int> heights;
  // At x = 160 the division is 57241 / 638 = 89, so the height is 110.
  for (int x = 0; x <= 319; ++x) {
    // 179 - 179x/319, exactly, then half up: (2 * 179 * (319 - x) + 319) / 638.
    heights[x] = 199 - (2 * 179 * (319 - x) + 319) / 638;
  }
  return heights;
}

EditorOptions Joining(bool joined) {
  EditorOptions options;
  options.joined_strokes = joined;
  return options;
}

// Joining needs two samples in a row with the same buttons, both in the view; a release, another
// mask or a row below 179 between them leaves the gap alone.
TEST_P(Strokes, SetTheColumnsTheRuleGives) {
  const JoinCase& c = GetParam();
  HeadlessHost host;
  for (const Sample& s : c.samples) host.Pointer(s.buttons, s.x, s.y);
  // The release ends the stroke, and the two keys then leave the editor.
  host.Pointer(0, c.samples.back().x, c.samples.back().y).Key(27).Key(' ');
  EXPECT_EQ(testing::Run(host, EditorMain, Joining(c.joined)), 0);
  // Shows that the keys ended the run, not a script that ran dry.
  EXPECT_FALSE(host.ended_by_exhausted_script);
  const auto terrain = SampleTerrain();
  const std::map<int, int> heights = Expected(c);
  for (int column = 0; column < kColumns; ++column) {
    const auto it = heights.find(column - 100);
    // A column the case does not list must still have its original height, which catches both
    // stray joins and overruns.
    const int want = it != heights.end() ? it->second : terrain[static_cast<std::size_t>(column)];
    ASSERT_EQ(Heights[static_cast<std::size_t>(column)], want) << "column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Strokes, ::testing::ValuesIn(kJoinCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The arguments are the two samples, x before y, then the column between them. A half goes to the
// larger row whichever sample comes first, and so to the lower height.
TEST(JoinedRowOf, IsExactThenHalfUp) {
  EXPECT_EQ(JoinedRow(0, 10, 2, 11, 1), 11);   // 10.5
  EXPECT_EQ(JoinedRow(2, 11, 0, 10, 1), 11);   // 10.5 the other way
  EXPECT_EQ(JoinedRow(0, 0, 3, 2, 1), 1);      // 0.67
  EXPECT_EQ(JoinedRow(0, 0, 3, 2, 2), 1);      // 1.33
  EXPECT_EQ(JoinedRow(0, 0, 4, 1, 2), 1);      // 0.5
  EXPECT_EQ(JoinedRow(0, 179, 4, 0, 1), 134);  // 134.25
}

class JoinedStroke : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteBytes("vandrel2.exe", SampleGameFile()); }
  testing::TempDir dir_;
};

TEST_F(JoinedStroke, IsOneUndoStepAndOneRedrawASample) {
  // Returns the frame count; the heights stay in the global Heights until the next run replaces
  // them.
  const auto run = [](bool joined, bool undo) {
    HeadlessHost host;
    host.Pointer(1, 10, 100).Pointer(1, 40, 20).Pointer(1, 70, 150).Pointer(0, 70, 150);
    // Key 26 is Ctrl+Z, pressed once for the whole stroke.
    if (undo) host.Key(26);
    host.Key(27).Key(' ');
    EXPECT_EQ(testing::Run(host, EditorMain, Joining(joined)), 0);
    return host.frames;
  };
  const int joined_frames = run(true, false);
  // Halfway between rows 100 and 20 is row 60. This has to be read before the unjoined run below,
  // which leaves column 125 unfilled.
  EXPECT_EQ(Heights[125], 199 - 60);  // joined: (10,100) to (40,20) at x 25
  EXPECT_EQ(joined_frames, run(false, false));
  run(true, true);
  const auto terrain = SampleTerrain();
  // One undo must bring back the filled columns as well as the three sampled ones.
  for (std::size_t c = 0; c < std::size_t{kColumns}; ++c) ASSERT_EQ(Heights[c], terrain[c]) << c;
}

}  // namespace
}  // namespace marl
