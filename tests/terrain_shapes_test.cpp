// The shaping operations: hand-worked cases on a few columns, then the whole terrain against
// a model that takes the rules as written, in floating point (line heights and means).
#include "formats/terrain_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace marl::formats {
namespace {

using Heights = std::vector<std::int16_t>;

// ---- The models: the rules in real numbers.

// h1 + (h2 - h1)(x - x1)/(x2 - x1), rounded half down. The quotient is exact where it ends
// in one half, and otherwise at least 1/3000 away from a half, so doubles decide it rightly.
int ModelLine(int x1, int h1, int x2, int h2, int x) {
  // One column gives h1 for whatever x is asked, which also keeps the division below from dividing
  // by zero.
  if (x1 == x2) return h1;
  // The cast makes the product and the quotient real numbers; in integers the half would be lost
  // before rounding. For 1400:150 to 1600:60 at 1410 this is 150 - 90 * 10 / 200 = 145.5.
  const double v = h1 + static_cast<double>(h2 - h1) * (x - x1) / (x2 - x1);
  // Taking off a half and rounding up sends ties down: 145.5 becomes ceil(145.0) = 145, while 0.75
  // becomes ceil(0.25) = 1.
  return static_cast<int>(std::ceil(v - 0.5));
}

// Means of up to five columns are read from h and written to out, so a column already smoothed
// does not feed the next one. The loop skips first and last, so those keep their heights and a
// range of one or two columns comes back unchanged. The range must lie within h, as nothing here
// cuts it.
Heights ModelSmooth(const Heights& h, int first, int last) {
  Heights out = h;
  const int size = static_cast<int>(h.size());
  for (int i = first + 1; i < last; ++i) {
    double sum = 0;
    int n = 0;
    // The window is not padded at the terrain's edges: column 1 averages the four columns 0 to 3.
    // Column i itself always counts, so n is not zero.
    for (int j = i - 2; j <= i + 2; ++j)
      if (j >= 0 && j < size) sum += h[static_cast<std::size_t>(j)], ++n;
    // Ties go up here, the opposite of ModelLine: a mean of 2/4 gives floor(1.0) = 1.
    out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::floor(sum / n + 0.5));
  }
  return out;
}

// Both bounds can be drawn. A fixed seed repeats the same terrain from run to run, but the
// distribution's values may differ between standard libraries, so tests should compare with a
// model and not with recorded heights.
Heights Random(unsigned seed, std::size_t size, int low, int high) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> height(low, high);
  Heights h(size);
  for (auto& v : h) v = static_cast<std::int16_t>(height(random));
  return h;
}

// ---- LineHeight, worked by hand.

struct LineCase {
  // Becomes part of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  int x1, h1, x2, h2, x;
  int height;
};

// Found by googletest through the argument's namespace; it prints the case's name in place of its
// raw contents.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

// Swapping the ends must not change a tie: from 1600:60 the height at 1410 is 60 + 90 * 190 / 200
// = 145.5, again 145. A column outside the two ends follows the same line onward.
const LineCase kLineCases[] = {
    {"RampDownHalfGoesDown", 1400, 150, 1600, 60, 1410, 145},
    {"SameLineFromTheOtherEnd", 1600, 60, 1400, 150, 1410, 145},
    {"RampDownWhole", 1400, 150, 1600, 60, 1500, 105},
    {"FirstEnd", 1400, 150, 1600, 60, 1400, 150},
    {"LastEnd", 1400, 150, 1600, 60, 1600, 60},
    {"RisingHalfGoesDown", 0, 0, 2, 1, 1, 0},
    {"RisingThreeHalvesGoesDown", 0, 0, 2, 3, 1, 1},
    {"FallingHalfGoesDown", 0, 1, 2, 0, 1, 0},
    {"RisingThirdRounds", 0, 0, 3, 1, 1, 0},
    {"RisingTwoThirdsRounds", 0, 0, 3, 1, 2, 1},
    {"FallingTwoThirdsRounds", 0, 1, 3, 0, 1, 1},
    {"FallingOneThirdRounds", 0, 1, 3, 0, 2, 0},
    {"OneColumn", 7, 42, 7, 99, 7, 42},
    {"OneColumnElsewhere", 7, 42, 7, 99, 9, 42},
    {"BeyondTheEnd", 0, 0, 2, 1, 5, 2},        // 2.5
    {"BeforeTheStart", 10, 10, 12, 11, 7, 8},  // 8.5
    {"Steep", 0, 0, 1, 255, 1, 255},
    {"WholeTerrain", 0, 0, 2999, 255, 1500, 128},  // 127.54...
};

class LineHeightTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineHeightTest, IsTheWorkedHeight) {
  const auto& c = GetParam();
  EXPECT_EQ(LineHeight(c.x1, c.h1, c.x2, c.h2, c.x), c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineHeightTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LineHeight, AgreesWithTheModelOverManyLines) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> column(0, 2999);
  std::uniform_int_distribution<int> height(0, 255);
  for (int round = 0; round < 20000; ++round) {
    // The declarators are evaluated from left to right, so the draws keep their order and a seed
    // gives the same lines again.
    const int x1 = column(random), x2 = column(random), h1 = height(random), h2 = height(random);
    // Drawn apart from the ends, so x often lies outside them and the line is checked there too,
    // with slopes of both signs.
    const int x = column(random);
    ASSERT_EQ(LineHeight(x1, h1, x2, h2, x), ModelLine(x1, h1, x2, h2, x))
        << x1 << ":" << h1 << "-" << x2 << ":" << h2 << " at " << x;
  }
}

// ---- The operations on twelve columns, worked by hand.

struct ShapeCase {
  const char* name;
  Heights before;
  // Works in place on a span over the test's own copy of before.
  std::function<void(std::span<std::int16_t>)> step;
  Heights after;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

const Heights kFlat = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Heights kCount = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const Heights kPeak = {0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0};

std::vector<ShapeCase> ShapeCases() {
  using S = std::span<std::int16_t>;
  return {
      {"FillSetsTheRangeOnly",
       kFlat,
       [](S h) {
         // Both ends belong to a range, so {3, 5} is three columns.
         Fill(h, {3, 5}, 7);
       },
       {0, 0, 0, 7, 7, 7, 0, 0, 0, 0, 0, 0}},
      {"FillOneColumn",
       kCount,
       [](S h) {
         Fill(h, {0, 0}, 99);
       },
       {99, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"FillCutAtTheEnds",
       kFlat,
       [](S h) {
         // A range may reach past the span on either side; -3 to 20 is cut to 0 to 11.
         Fill(h, {-3, 20}, 5);
       },
       {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
      {"FillOutsideTheSpan", kCount,
       [](S h) {
         // Column 12 is the first one past the span, so nothing is left to fill.
         Fill(h, {12, 40}, 5);
       },
       kCount},
      {"LineRising",
       kFlat,
       [](S h) { DrawLine(h, 2, 0, 6, 2); },
       {0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0}},  // 0.5 and 1.5 go down
      {"LineDrawnRightToLeft",
       kFlat,
       [](S h) { DrawLine(h, 6, 2, 2, 0); },
       {0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0}},
      {"LineFalling",
       kFlat,
       [](S h) { DrawLine(h, 1, 9, 4, 0); },
       {0, 9, 6, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"LineCutAtTheSpan",
       kFlat,
       [](S h) { DrawLine(h, 9, 0, 14, 10); },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4}},
      {"LineOfOneColumn",
       kFlat,
       [](S h) { DrawLine(h, 4, 8, 4, 3); },
       {0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}},
      {"RampBetweenTheEnds",
       {0, 0, 9, 0, 5, 0, 1, 0, 0, 0, 0, 0},
       [](S h) {
         // Only the heights at the two ends count: from 9 to 1 over four columns is 2 down per
         // column, whatever stood between.
         Ramp(h, {2, 6});
       },
       {0, 0, 9, 7, 5, 3, 1, 0, 0, 0, 0, 0}},
      {"RampHalvesGoDown",
       {0, 4, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0},
       [](S h) {
         Ramp(h, {1, 5});
       },
       {0, 4, 4, 4, 5, 5, 0, 0, 0, 0, 0, 0}},  // 4.25, 4.5, 4.75
      {"RampFalling",
       {0, 9, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
       [](S h) {
         Ramp(h, {1, 5});
       },
       {0, 9, 7, 4, 2, 0, 0, 0, 0, 0, 0, 0}},  // 6.75, 4.5, 2.25
      {"SmoothSpreadsAPeak",
       kPeak,
       [](S h) {
         // Columns 3 and 4 both have the 10 within two columns, so each becomes 10 / 5 = 2.
         Smooth(h, {2, 5});
       },
       {0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"SmoothKeepsTheRangeEnds",
       kPeak,
       [](S h) {
         // The peak is now the range's first column and stays at 10, yet still lifts columns 4 and
         // 5 to 2.
         Smooth(h, {3, 6});
       },
       {0, 0, 0, 10, 2, 2, 0, 0, 0, 0, 0, 0}},
      {"SmoothCountsNeighboursOutsideTheRange",
       kPeak,
       [](S h) {
         // Column 5 is the only one inside. Its window reaches back to column 3, outside the
         // range, and takes in the 10 there.
         Smooth(h, {4, 6});
       },
       {0, 0, 0, 10, 0, 2, 0, 0, 0, 0, 0, 0}},
      {"SmoothUsesTheHeightsBefore",
       {0, 0, 5, 5, 5, 0, 0, 0, 0, 0, 0, 0},
       [](S h) {
         // Each inside column sees all three fives, 15 / 5 = 3. Averaging in place would give
         // column 4 (3 + 3 + 5) / 5 = 2.2, so 2, and fail here.
         Smooth(h, {1, 5});
       },
       {0, 0, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0}},
      {"SmoothHalfGoesUpAtTheStart",
       {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
       [](S h) {
         Smooth(h, {0, 3});
       },
       {1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},  // 2/4 and 2/5
      {"SmoothFewerNeighboursAtTheEnd",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 3},
       [](S h) {
         Smooth(h, {8, 11});
       },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 3}},  // 12/5, 12/4
      {"SmoothTwoColumnsStay", kPeak,
       [](S h) {
         // Nothing lies strictly between the two ends, so nothing is averaged.
         Smooth(h, {3, 4});
       },
       kPeak},
      {"SmoothOneColumnStays", kPeak,
       [](S h) {
         Smooth(h, {3, 3});
       },
       kPeak},
      {"PasteAtAColumn",
       kFlat,
       [](S h) {
         const Heights piece = {4, 5, 6};
         Paste(h, 2, piece);
       },
       {0, 0, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0}},
      {"PasteCutAtTheLastColumn",
       kFlat,
       [](S h) {
         // The 6 would fall on column 12, so it is dropped and does not wrap or grow the span.
         const Heights piece = {4, 5, 6};
         Paste(h, 10, piece);
       },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5}},
      {"CopyThenPasteOverlapping",
       kCount,
       [](S h) {
         // The piece must hold its own values. Were it a view of h, pasting forward would read
         // columns 4 and 5 after they were overwritten and give 2, 3, 2, 3 in place of 2, 3, 4, 5.
         const auto piece = CopyRange(h, {2, 5});
         Paste(h, 4, piece);
       },
       {0, 1, 2, 3, 2, 3, 4, 5, 8, 9, 10, 11}},
      {"MirrorReversesTheRange",
       kCount,
       [](S h) {
         // With an odd length the middle column, 4, stays where it is.
         Mirror(h, {2, 6});
       },
       {0, 1, 6, 5, 4, 3, 2, 7, 8, 9, 10, 11}},
      {"MirrorEvenLength",
       kCount,
       [](S h) {
         Mirror(h, {0, 3});
       },
       {3, 2, 1, 0, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"MirrorOneColumn", kCount,
       [](S h) {
         Mirror(h, {5, 5});
       },
       kCount},
      {"RaiseByOne",
       {20, 21, 198, 199, 200, 19, 0, 0, 0, 0, 0, 0},
       [](S h) {
         // The bounds limit the movement, not the heights: 199 stays, 200 is already above the top
         // and is not pulled down to it, and 19 may climb to 20 from below.
         Raise(h, {0, 5}, 1, 20, 199);
       },
       {21, 22, 199, 199, 200, 20, 0, 0, 0, 0, 0, 0}},
      {"LowerByOne",
       {20, 21, 198, 199, 200, 19, 0, 0, 0, 0, 0, 0},
       [](S h) {
         // Downward the roles change: 200 may drop to 199, while 20 and 19 stay.
         Raise(h, {0, 5}, -1, 20, 199);
       },
       {20, 20, 197, 198, 199, 19, 0, 0, 0, 0, 0, 0}},
      {"RaiseHeldAtTheTop",
       {250, 100, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       [](S h) {
         Raise(h, {0, 3}, 10, 0, 255);
       },
       {255, 110, 255, 10, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"LowerHeldAtTheBottom",
       {5, 100, 0, 255, 7, 0, 0, 0, 0, 0, 0, 0},
       [](S h) {
         Raise(h, {0, 3}, -10, 0, 255);
       },
       {0, 90, 0, 245, 7, 0, 0, 0, 0, 0, 0, 0}},
      {"RaiseFarBelowStopsAtTheTop",
       {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       [](S h) {
         // A start below the lowest height is still held at the top: 5 + 500 stops at 199.
         Raise(h, {0, 0}, 500, 20, 199);
       },
       {199, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, GivesTheWorkedHeights) {
  const auto& c = GetParam();
  // The parameter is const and the step writes in place, so it works on a copy.
  Heights h = c.before;
  c.step(h);
  EXPECT_EQ(h, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeTest, ::testing::ValuesIn(ShapeCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Shapes, CopyRangeTakesTheRangeCutToTheSpan) {
  EXPECT_EQ(CopyRange(kCount, {3, 5}), (Heights{3, 4, 5}));
  EXPECT_EQ(CopyRange(kCount, {10, 30}), (Heights{10, 11}));
  EXPECT_EQ(CopyRange(kCount, {7, 7}), (Heights{7}));
  // RangeOf takes its columns in either order and puts the smaller one first.
  EXPECT_EQ(RangeOf(9, 4).first, 4);
  EXPECT_EQ(RangeOf(9, 4).last, 9);
  EXPECT_EQ(RangeOf(4, 9).first, 4);
}

// ---- The whole terrain against the models.

TEST(Shapes, ThePlateauAndTheRampOfTheWorkedTask) {
  Heights h = Random(1, 3000, 20, 199);
  const Heights before = h;
  Fill(h, {1000, 1400}, 150);
  // The line starts at the plateau's last column with the same height, so both steps write 150 to
  // column 1400.
  DrawLine(h, 1400, 150, 1600, 60);
  for (int x = 0; x < 3000; ++x) {
    const auto i = static_cast<std::size_t>(x);
    if (x >= 1000 && x <= 1400)
      ASSERT_EQ(h[i], 150) << x;
    else if (x > 1400 && x <= 1600)
      ASSERT_EQ(h[i], ModelLine(1400, 150, 1600, 60, x)) << x;
    else
      ASSERT_EQ(h[i], before[i]) << x;
  }
  EXPECT_EQ(h[1410], 145);
  EXPECT_EQ(h[1600], 60);
}

TEST(Shapes, SmoothAgreesWithTheModel) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> column(0, 2999);
  for (unsigned seed = 0; seed < 40; ++seed) {
    const Heights start = Random(seed, 3000, 0, 255);
    // The order in which the two arguments are drawn is unspecified, but RangeOf sorts them, so
    // the range is the same either way.
    const auto range = RangeOf(column(random), column(random));
    Heights h = start;
    Smooth(h, range);
    ASSERT_EQ(h, ModelSmooth(start, range.first, range.last)) << range.first << "-" << range.last;
  }
  const Heights start = Random(99, 3000, 0, 255);
  Heights whole = start;
  // Random ranges rarely reach the terrain's edges; this one averages columns 1 and 2998 over four
  // columns.
  Smooth(whole, {0, 2999});
  EXPECT_EQ(whole, ModelSmooth(start, 0, 2999));
}

TEST(Shapes, RampAndMirrorAgreeWithTheModel) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> column(0, 2999);
  for (unsigned seed = 0; seed < 40; ++seed) {
    const Heights start = Random(seed, 3000, 0, 255);
    const auto range = RangeOf(column(random), column(random));
    Heights ramp = start;
    Ramp(ramp, range);
    Heights mirror = start;
    Mirror(mirror, range);
    for (int x = 0; x < 3000; ++x) {
      const auto i = static_cast<std::size_t>(x);
      const bool inside = x >= range.first && x <= range.last;
      const auto f = static_cast<std::size_t>(range.first);
      const auto l = static_cast<std::size_t>(range.last);
      // The ramp's ends are taken from start, the heights before the operation.
      ASSERT_EQ(ramp[i],
                inside ? ModelLine(range.first, start[f], range.last, start[l], x) : start[i])
          << x;
      // Column x takes the height of first + last - x: in 2 to 6, column 2 reads column 6.
      ASSERT_EQ(mirror[i],
                inside ? start[static_cast<std::size_t>(range.first + range.last - x)] : start[i])
          << x;
    }
  }
}

TEST(Shapes, RaiseNeverLeavesNorMovesAwayFromTheBounds) {
  for (const int by : {1, -1, 7, -7, 300, -300}) {
    // The seed is kept positive and differs for each step: -300 gives 700.
    const Heights start = Random(static_cast<unsigned>(by + 1000), 3000, 0, 255);
    Heights h = start;
    Raise(h, {0, 2999}, by, 20, 199);
    for (std::size_t i = 0; i < h.size(); ++i) {
      const int s = start[i];
      int want = s + by;
      // With by = 7, 195 stops at 199, 230 stays 230 and 3 becomes 10, still below the lower
      // bound.
      if (by > 0) want = s >= 199 ? s : std::min(want, 199);
      // With by = -7, 24 stops at 20 and 10 stays 10.
      if (by < 0) want = s <= 20 ? s : std::max(want, 20);
      ASSERT_EQ(h[i], want) << i << " from " << s << " by " << by;
    }
  }
}

// ---- The clipboard's text.

struct ListCase {
  const char* name;
  const char* text;
  bool ok;
  // What the output holds afterwards; a refused text leaves it empty, with none of the heights
  // read before the bad one.
  Heights heights;
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

// The heights allowed, 20 to 199, and the limit of five come from the call in the test below.
const ListCase kListCases[] = {
    {"OneALine", "20\n21\n199\n", true, {20, 21, 199}},
    {"CrLf", "20\r\n30\r\n", true, {20, 30}},
    {"NoFinalLineEnd", "40", true, {40}},
    {"BlanksCommasSemicolons", " 20, 30;40\t50 ;\n60", true, {20, 30, 40, 50, 60}},
    {"Empty", "", false, {}},
    {"OnlySeparators", " ,;\n", false, {}},
    {"BelowTheLowest", "20\n19\n", false, {}},
    {"AboveTheHighest", "200\n", false, {}},
    {"Negative", "-5\n", false, {}},
    {"AWord", "20\nthirty\n", false, {}},
    {"ADecimal", "20.5\n", false, {}},
    {"DigitsThenALetter", "20a\n", false, {}},
    {"Huge", "99999999999999999999\n", false, {}},
    {"APlusSign", "+20\n", false, {}},
    {"TooMany", "20 21 22 23 24 25", false, {}},
    {"AsManyAsAllowed", "20 21 22 23 24", true, {20, 21, 22, 23, 24}},
};

class HeightListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(HeightListTest, ParsesOrRefusesWhole) {
  const auto& c = GetParam();
  // Starts filled, so the test also shows that old contents are dropped on success and on refusal.
  std::vector<std::int16_t> heights = {1, 2, 3};
  EXPECT_EQ(ParseHeightList(c.text, 20, 199, 5, heights), c.ok);
  EXPECT_EQ(heights, c.heights);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeightListTest, ::testing::ValuesIn(kListCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HeightList, TextIsOneALineAndReadsBack) {
  const Heights h = {20, 150, 199};
  EXPECT_EQ(HeightListText(h), "20\n150\n199\n");
  EXPECT_EQ(HeightListText({}), "");
  const Heights all = Random(4, 3000, 20, 199);
  std::vector<std::int16_t> back;
  ASSERT_TRUE(ParseHeightList(HeightListText(all), 20, 199, 3000, back));
  EXPECT_EQ(back, all);
  // The list already holds the 3000 allowed; one more height refuses all of it.
  EXPECT_FALSE(ParseHeightList(HeightListText(all) + "20\n", 20, 199, 3000, back));
  std::vector<std::int16_t> low;
  // A minus sign is read as part of a number when the bounds allow negative heights.
  EXPECT_TRUE(ParseHeightList("-3 0 5", -5, 5, 10, low));
  EXPECT_EQ(low, (Heights{-3, 0, 5}));
}

}  // namespace
}  // namespace marl::formats
