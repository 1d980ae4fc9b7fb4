#include "platform/hosts/win32/merged_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace marl {
namespace {

// A window system's history of moves: every position the pointer reached, oldest first, of
// which it keeps the newest `kept`; asked as GetMouseMovePointsEx is, it gives the moves from
// the newest one equal to `latest` back, newest first.
struct FakeHistory {
  std::vector<MovePoint> path;
  std::size_t kept = 1000;
  int reads = 0;  // how often it was asked

  static int Read(const MovePoint& latest, std::span<MovePoint> out, void* context) {
    auto& self = *static_cast<FakeHistory*>(context);
    ++self.reads;
    const std::size_t oldest = self.path.size() > self.kept ? self.path.size() - self.kept : 0;
    for (std::size_t i = self.path.size(); i-- > oldest;) {
      if (!(self.path[i] == latest)) continue;
      std::size_t n = 0;
      for (std::size_t j = i + 1; j-- > oldest && n < out.size();) out[n++] = self.path[j];
      return static_cast<int>(n);
    }
    return -1;
  }
};

struct MergedCase {
  const char* name;
  std::vector<MovePoint> path;  // oldest first
  std::size_t previous;         // the move handled before, an index into the path
  std::size_t latest;           // the move just delivered
  std::vector<MovePoint> expected;
  std::size_t kept = 1000;  // how many moves the history keeps
};

void PrintTo(const MergedCase& c, std::ostream* os) {
  *os << c.name;
}

// A straight line of one-pixel steps along x, one move a millisecond from `time`.
std::vector<MovePoint> Line(int from, int to, std::uint32_t time) {
  std::vector<MovePoint> line;
  for (int x = from; x <= to; ++x) line.push_back({x, 40, time++});
  return line;
}

std::vector<MovePoint> Slice(const std::vector<MovePoint>& path, std::size_t first,
                             std::size_t last) {
  return {path.begin() + static_cast<std::ptrdiff_t>(first),
          path.begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

const std::vector<MovePoint> kLine = Line(100, 200, 5000);
const std::vector<MovePoint> kSameMillisecond = {
    {10, 10, 7}, {11, 10, 8}, {12, 11, 8}, {13, 11, 8}, {14, 12, 9}};
const std::vector<MovePoint> kWrapping = Line(0, 20, 0xFFFFFFF6u);  // the clock wraps at 10
// Back over the same pixels: the second visit is told from the first by its time.
const std::vector<MovePoint> kToAndFro = {{5, 5, 1}, {6, 5, 2}, {7, 5, 3}, {6, 5, 4},
                                          {5, 5, 5}, {6, 5, 6}, {7, 5, 7}};

// The window moved under a still pointer, then the pointer moved on: the same position again
// is no new one.
const std::vector<MovePoint> kStillThenOn = {{20, 30, 100}, {20, 30, 140}, {21, 30, 141},
                                             {21, 30, 150}, {22, 31, 151}, {22, 31, 152},
                                             {23, 31, 160}};

const MergedCase kCases[] = {
    {"next_move_nothing_merged", kLine, 10, 11, {}},
    {"three_merged_in_order", kLine, 10, 14, Slice(kLine, 11, 13)},
    {"several_in_one_millisecond", kSameMillisecond, 0, 4, Slice(kSameMillisecond, 1, 3)},
    {"clock_wraps_between", kWrapping, 5, 15, Slice(kWrapping, 6, 14)},
    {"back_over_the_same_pixels", kToAndFro, 1, 6, Slice(kToAndFro, 2, 5)},
    {"the_same_position_again_is_no_new_one", kStillThenOn, 0, 6, {{21, 30, 141}, {22, 31, 151}}},
    // The history holds 64 moves: the newest 63 before the latest come back.
    {"more_than_the_history_holds", kLine, 0, 100, Slice(kLine, 37, 99)},
    // The move handled before has left a short history: what is older stays out.
    {"previous_no_longer_kept", Slice(kLine, 0, 30), 20, 30, Slice(kLine, 26, 29), 5},
};

class MergedMovesTest : public ::testing::TestWithParam<MergedCase> {};

TEST_P(MergedMovesTest, GivesThePositionsBetweenOldestFirst) {
  const MergedCase& c = GetParam();
  FakeHistory history{c.path, c.kept};
  EXPECT_EQ(MergedMoves(c.path[c.previous], c.path[c.latest], &FakeHistory::Read, &history),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergedMovesTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MergedMoves, NothingWhenTheLatestIsNotInTheHistory) {
  // A move the system made up, or a system that keeps no history of what it merged.
  FakeHistory history{kLine};
  EXPECT_TRUE(MergedMoves(kLine[3], {150, 41, 5050}, &FakeHistory::Read, &history).empty());
  FakeHistory none{};
  EXPECT_TRUE(MergedMoves(kLine[3], kLine[9], &FakeHistory::Read, &none).empty());
}

TEST(MergedMoves, AnOlderMoveThanThePreviousOneIsNotReplayed) {
  // The move handled before is not in the history (it came from elsewhere): the search stops
  // at the first move older than it.
  FakeHistory history{kLine};
  const MovePoint previous{0, 0, kLine[40].time};
  EXPECT_EQ(MergedMoves(previous, kLine[45], &FakeHistory::Read, &history), Slice(kLine, 40, 44));
}

// The picture's pixels four screen pixels square, as at scale 4: kLine crosses a column every
// fourth move.
PointerMove OnPicture(const MovePoint& at) {
  return {at, at.x / 4, at.y / 4};
}

struct NeighbourCase {
  const char* name;
  std::vector<MovePoint> path;
  std::size_t previous;
  std::size_t latest;
  bool asks;  // whether the history is asked
  std::vector<MovePoint> expected;
};

void PrintTo(const NeighbourCase& c, std::ostream* os) {
  *os << c.name;
}

// From column 1 row 0 of the picture down into row 1, then on into column 2.
const std::vector<MovePoint> kDownThenOn = {{6, 2, 1}, {7, 3, 2}, {7, 4, 3}, {8, 5, 4}, {9, 5, 5}};
// Down one screen pixel a move, from row 9 of the picture into row 10.
const std::vector<MovePoint> kDown = {{50, 38, 1}, {50, 39, 2}, {50, 40, 3}, {50, 41, 4}};

const NeighbourCase kNeighbourCases[] = {
    // Columns 25 to 26 of the picture, with screen pixels merged between.
    {"the_next_column", kLine, 0, 4, false, {}},
    {"the_same_pixel", kLine, 1, 3, false, {}},
    {"the_next_row", kDown, 0, 3, false, {}},
    // Corner to corner, through column 1 of row 1 on the way.
    {"the_next_pixel_corner_to_corner", kDownThenOn, 0, 4, true, Slice(kDownThenOn, 1, 3)},
    {"two_columns_on", kLine, 3, 8, true, Slice(kLine, 4, 7)},
};

class MergedMovesOnThePicture : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(MergedMovesOnThePicture, AsksTheHistoryOnlyWhenAPixelMayLieBetween) {
  const NeighbourCase& c = GetParam();
  FakeHistory history{c.path};
  EXPECT_EQ(MergedMoves(OnPicture(c.path[c.previous]), OnPicture(c.path[c.latest]),
                        &FakeHistory::Read, &history),
            c.expected);
  EXPECT_EQ(history.reads, c.asks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergedMovesOnThePicture, ::testing::ValuesIn(kNeighbourCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace marl
