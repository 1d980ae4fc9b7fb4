/*
 * Drives the whole editor with scripted keys, strokes and closes, and checks undo, redo, the
 * unsaved state and the question asked on closing. Inputs are queued first and consumed in one
 * run; a hook stores the picture, the prompt row, the heights and the unsaved flag just before a
 * key is taken. Looks are keys whose numbers are remembered, so that a test can compare the states
 * between its steps. Tests also read the editor's globals and the files after the run, which show
 * only the final state. An input left in the script proves that the editor ended before it.
 */
#include "editor/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "editor/main_loop.h"
#include "editor/quit_question.h"
#include "editor/state.h"
#include "platform/display_pages.h"
#include "platform/keyboard.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

namespace fs = std::filesystem;

// Ctrl with a letter gives the letter's place in the alphabet: Z is 26, Y is 25.
constexpr std::uint8_t kCtrlZ = 26;
constexpr std::uint8_t kCtrlY = 25;

// What the user saw when a key was taken.
struct Seen {
  std::vector<std::uint8_t> picture;  // page 0
  std::string prompt_row;
  // A copy, since the editor goes on changing the global Heights after the snapshot.
  HeightArray heights;
  bool unsaved;
};

class History : public ::testing::Test {
 public:  // the script helpers chain
  void SetUp() override {
    unsetenv("COMSPEC");
    game_ = SampleGameFile();
    testing::WriteBytes("vandrel2.exe", game_);
    const auto terrain = SampleTerrain();
    std::copy(terrain.begin(), terrain.end(), original_.begin());
    host_.before_key = [this] {
      const auto page = PagePixels(0);
      seen_.push_back({{page.begin(), page.end()}, testing::RowText(0, 25), Heights, Unsaved()});
    };
  }

  // Script. Every key goes through Key, so that the looks can be found among the keys.
  History& Key(std::uint8_t ch, std::uint8_t scan = 0) {
    host_.Key(ch, scan);
    ++keys_;
    return *this;
  }
  // A key the editor ignores, taken to look at what the user sees.
  History& Look() {
    // Stores the number the key is about to get; Key raises the count afterwards.
    look_keys_.push_back(keys_);
    return Key(' ');
  }
  History& Command(std::uint8_t scan, std::string_view line) {
    Key(0, scan);
    for (char c : line) Key(static_cast<std::uint8_t>(c));
    return Key(13);
  }
  // Presses and drags through the points, then releases at the last one. The list needs at least
  // one point, because the release reads the last. Pointer inputs are not counted in keys_ and
  // leave no snapshot.
  History& Stroke(std::initializer_list<std::pair<int, int>> points) {
    for (const auto& [x, y] : points) host_.Pointer(1, x, y);
    host_.Pointer(0, std::data(points)[points.size() - 1].first,
                  std::data(points)[points.size() - 1].second);
    return *this;
  }

  // Esc and a key end the run; every scripted input must have been taken.
  int RunToEnd() {
    Key(27).Key('q');
    const int status = testing::Run(host_, EditorMain);
    EXPECT_FALSE(host_.ended_by_exhausted_script) << "the editor did not take every key";
    EXPECT_EQ(seen_.size(), keys_);
    return status;
  }
  // The script ends some other way: a close.
  int RunAsScripted() { return testing::Run(host_, EditorMain); }
  const Seen& Looked(std::size_t i) const { return seen_.at(look_keys_.at(i)); }
  std::size_t Looks() const { return look_keys_.size(); }

  // The sample game with only its terrain block replaced, one byte a column, so heights must fit
  // into a byte. Comparing a whole saved file with it also shows that the other bytes are
  // untouched.
  std::vector<std::uint8_t> GameWithBlock(const HeightArray& heights) const {
    auto bytes = game_;
    for (std::size_t i = 0; i < std::size_t{kColumns}; ++i)
      bytes[kTerrainBlockOffset + i] = static_cast<std::uint8_t>(heights[i]);
    return bytes;
  }
  // Takes columns of the terrain, not screen positions: with the view at 100, a point at x 10, y
  // 50 is column 110 and height 199 - 50 = 149. It starts from the original terrain at each call,
  // so earlier edits have to be listed again.
  HeightArray Edited(std::initializer_list<std::pair<int, int>> columns) const {
    HeightArray heights = original_;
    for (const auto& [column, height] : columns)
      heights[static_cast<std::size_t>(column)] = static_cast<std::int16_t>(height);
    return heights;
  }

  testing::TempDir dir_;
  std::vector<std::uint8_t> game_;
  HeightArray original_{};
  HeadlessHost host_;
  std::vector<Seen> seen_;
  std::size_t keys_ = 0;
  std::vector<std::size_t> look_keys_;
};

TEST_F(History, UndoOfAStrokeGivesBackTheEarlierPictureAndTerrain) {
  Look().Stroke({{10, 50}, {11, 60}, {12, 70}, {40, 20}}).Look().Key(kCtrlZ).Look();
  EXPECT_EQ(RunToEnd(), 0);
  // Only columns under a point change: the jump from x 12 to x 40 leaves 113 to 139 as they were.
  EXPECT_EQ(Looked(1).heights, Edited({{110, 149}, {111, 139}, {112, 129}, {140, 179}}));
  EXPECT_NE(Looked(1).picture, Looked(0).picture);
  EXPECT_EQ(Looked(2).heights, original_);
  EXPECT_TRUE(Looked(2).picture == Looked(0).picture);
  EXPECT_EQ(ViewLeft, 100);
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);  // undo writes no file
}

TEST_F(History, RedoGivesTheStrokeBack) {
  Stroke({{10, 50}, {11, 60}, {30, 70}}).Look().Key(kCtrlZ).Key(kCtrlY).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0).heights, Edited({{110, 149}, {111, 139}, {130, 129}}));
  EXPECT_EQ(Looked(1).heights, Looked(0).heights);
  EXPECT_TRUE(Looked(1).picture == Looked(0).picture);
}

TEST_F(History, UndoKeepsTheViewWhereItIs) {
  Stroke({{10, 50}});
  host_.Click(200, 190);  // the view moves to 460
  Key(kCtrlZ).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(ViewLeft, 460);
  EXPECT_EQ(Looked(0).heights, original_);
  // The screen has to follow the undo as well: at each x of the moved view, the pixel at the
  // height of column 460 + x has the ground's colour.
  for (int x = 0; x < 320; ++x)
    ASSERT_EQ(testing::Pixel(0, x, 199 - original_[static_cast<std::size_t>(460 + x)]), 15) << x;
}

TEST_F(History, ACompletedLoadIsOneStep) {
  HeightArray other{};
  // Heights run from 20 to 69, which fit the file's one byte a column.
  for (std::size_t c = 0; c < other.size(); ++c) other[c] = static_cast<std::int16_t>(20 + c % 50);
  testing::WriteBytes("other.exe", GameWithBlock(other));
  Stroke({{10, 50}}).Command(kScanF3, "other");
  // The looks see the load, the stroke, the original, the stroke and the load again. The load
  // changes far more than one column, yet one Ctrl+Z takes it back.
  Look().Key(kCtrlZ).Look().Key(kCtrlZ).Look().Key(kCtrlY).Look().Key(kCtrlY).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0).heights, other);
  EXPECT_EQ(Looked(1).heights, Edited({{110, 149}}));
  EXPECT_EQ(Looked(2).heights, original_);
  EXPECT_EQ(Looked(3).heights, Edited({{110, 149}}));
  EXPECT_EQ(Looked(4).heights, other);
}

TEST_F(History, AFailedLoadIsNoStep) {
  Stroke({{10, 50}}).Command(kScanF3, "missing").Key(' ');  // the message waits for a key
  // A step recorded for the failed load would use up this Ctrl+Z and leave the stroke in place.
  Key(kCtrlZ).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0).heights, original_);
  EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(History, ADragIntoTheOverviewAndBackIsOneStep) {
  // The button stays down throughout, so x 30 after the scroll is column 460 + 30 = 490 and still
  // belongs to the stroke begun at column 110.
  Stroke({{10, 50}, {200, 190}, {30, 70}});  // edits at 100, scrolls to 460, edits there
  Look().Key(kCtrlZ).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0).heights, Edited({{110, 149}, {490, 129}}));
  EXPECT_EQ(Looked(1).heights, original_);
  EXPECT_EQ(UndoSteps(), 0u);
  EXPECT_EQ(ViewLeft, 460);
}

TEST_F(History, OverviewClicksAreNoSteps) {
  Stroke({{10, 50}});
  // Had these clicks been recorded, the single Ctrl+Z below would take back a click instead of the
  // stroke.
  host_.Click(200, 190).Click(250, 195);
  Key(kCtrlZ).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0).heights, original_);
  EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(History, EachPressStartsAStroke) {
  Stroke({{10, 50}}).Stroke({{11, 60}}).Key(kCtrlZ).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0).heights, Edited({{110, 149}}));
}

TEST_F(History, ANewStrokeDropsTheUndoneSteps) {
  Stroke({{10, 50}}).Key(kCtrlZ).Stroke({{20, 60}}).Key(kCtrlY).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0).heights, Edited({{120, 139}}));
  EXPECT_EQ(RedoSteps(), 0u);
}

TEST_F(History, NothingToUndoOrRedoChangesNothing) {
  Look().Key(kCtrlZ).Key(kCtrlY).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(1).heights, original_);
  EXPECT_TRUE(Looked(1).picture == Looked(0).picture);
}

TEST_F(History, TheOldestStepsAreForgottenBeyondTheLimit) {
  const int strokes = static_cast<int>(kMaxSteps) + 5;
  // The two heights alternate so that each click really changes column 105: y 10 gives 189, y 20
  // gives 179.
  for (int i = 0; i < strokes; ++i) host_.Click(5, i % 2 == 0 ? 10 : 20);
  Look();
  // Five more undos than there are steps kept; the surplus ones must do nothing.
  for (int i = 0; i < strokes; ++i) Key(kCtrlZ);
  Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0).heights[105], 189);  // the last stroke: y 10
  EXPECT_EQ(UndoSteps(), 0u);
  EXPECT_EQ(RedoSteps(), kMaxSteps);
  EXPECT_EQ(KeptChanges(), kMaxSteps);  // one column a stroke, no copies of the terrain
  // kMaxSteps undone: the terrain after the first five strokes, the last of them at y 10.
  EXPECT_EQ(Looked(1).heights, Edited({{105, 189}}));
}

TEST_F(History, UnsavedComparesTheTerrainWithTheLastSaveOrLoad) {
  // The flag follows the contents, not the number of edits: undoing back to the saved terrain
  // clears it, and undoing past the save sets it again, although no new edit was made.
  Look().Stroke({{10, 50}}).Look().Command(kScanF2, "keep").Look();
  Stroke({{20, 60}}).Look().Key(kCtrlZ).Look().Key(kCtrlZ).Look().Key(kCtrlY).Look();
  Stroke({{30, 10}}).Look().Command(kScanF3, "keep").Look();
  EXPECT_EQ(RunToEnd(), 0);
  // start, stroke, saved, stroke, undone to the save, undone past it, redone to it, stroke,
  // loaded
  const std::vector<bool> expected{false, true, false, true, false, true, false, true, false};
  ASSERT_EQ(Looks(), expected.size());
  for (std::size_t i = 0; i < Looks(); ++i) EXPECT_EQ(Looked(i).unsaved, expected[i]) << i;
  EXPECT_EQ(testing::ReadBytes("keep.exe"), GameWithBlock(Edited({{110, 149}})));
  EXPECT_EQ(Heights, Edited({{110, 149}}));
}

// The close button. The question shows on the prompt row while its answer is taken.
using CloseButton = History;

// Tests whether the row starts with the question, less its last character; rfind from position 0
// can match only at the start of the row.
bool Asked(const Seen& seen) {
  return seen.prompt_row.rfind(kQuitQuestion.substr(0, kQuitQuestion.size() - 1), 0) == 0;
}

struct CloseCase {
  const char* name;
  bool edited;
  // For an ending case the last key is the one that ends the editor; the keys before it must leave
  // the question up. Empty means that no question is expected.
  std::vector<std::uint8_t> answer;  // keys taken after the close
  bool ends;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class CloseWhileEditing : public CloseButton, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWhileEditing, AsksOnlyWhenEditsAreUnsaved) {
  const CloseCase& c = GetParam();
  if (c.edited) Stroke({{10, 50}});
  Look();
  host_.Close();
  for (std::uint8_t key : c.answer) Key(key);
  if (c.ends) {
    Look();  // never taken
    EXPECT_EQ(RunAsScripted(), 0);
    EXPECT_FALSE(host_.ScriptDone());
    // The first look plus the answer keys: the look queued after them was not reached.
    EXPECT_EQ(seen_.size(), 1 + c.answer.size());
    EXPECT_EQ(host_.display_restored, 1);
  } else {
    Look();
    EXPECT_EQ(RunToEnd(), 0);
    EXPECT_FALSE(Asked(Looked(1)));
    EXPECT_TRUE(Looked(1).picture == Looked(0).picture);  // the question is gone again
    EXPECT_EQ(Looked(1).heights, Looked(0).heights);
  }
  // Snapshot 0 is the look before the close, so the answer keys start at 1, and each must have
  // been taken with the question on view.
  for (std::size_t i = 1; i < 1 + c.answer.size(); ++i) EXPECT_TRUE(Asked(seen_[i])) << i;
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseWhileEditing,
    ::testing::Values(CloseCase{"NothingUnsavedEndsAtOnce", false, {}, true},
                      CloseCase{"YEnds", true, {'y'}, true},
                      CloseCase{"CapitalYEnds", true, {'Y'}, true},
                      CloseCase{"OtherKeysAreNoAnswer", true, {'x', 13, ' ', 'Y'}, true},
                      CloseCase{"NGoesOnEditing", true, {'n'}, false},
                      CloseCase{"CapitalNGoesOnEditing", true, {'N'}, false},
                      CloseCase{"EscGoesOnEditing", true, {27}, false}),
    [](const ::testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

TEST_F(CloseButton, AsksAgainAtTheNextClose) {
  Stroke({{10, 50}});
  host_.Close();
  Key('n').Look();
  host_.Close();
  Key('y').Look();
  EXPECT_EQ(RunAsScripted(), 0);
  EXPECT_FALSE(host_.ScriptDone());
  // The snapshots are n, the look and y; the look after y stays in the script.
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_TRUE(Asked(seen_[0]));
  EXPECT_FALSE(Asked(seen_[1]));
  EXPECT_TRUE(Asked(seen_[2]));
}

// A double click on the close button, or closes while the question shows: the question stays
// until it is answered.
TEST_F(CloseButton, FurtherClosesWhileAskingLeaveTheQuestion) {
  Stroke({{10, 50}});
  host_.Close();
  host_.Close();
  // A look is a space, which is no answer, so it can be taken while the question shows without
  // ending it.
  Look();
  host_.Close();
  Look();
  Key('n').Look();
  EXPECT_EQ(RunToEnd(), 0);
  ASSERT_EQ(Looks(), 3u);
  EXPECT_TRUE(Asked(Looked(0)));
  EXPECT_TRUE(Asked(Looked(1)));
  EXPECT_FALSE(Asked(Looked(2)));
  EXPECT_TRUE(Looked(2).unsaved);
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

TEST_F(CloseButton, YAfterFurtherClosesEnds) {
  Stroke({{10, 50}});
  host_.Close();
  host_.Close();
  host_.Close();
  Key('y').Look();
  EXPECT_EQ(RunAsScripted(), 0);
  EXPECT_FALSE(host_.ScriptDone());  // the look after Y was never taken
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_TRUE(Asked(seen_[0]));
}

// Where standard input is the key source, the answer comes from there.
TEST_F(CloseButton, TheAnswerIsReadFromStandardInput) {
  for (const char answer : {'y', 'n'}) {
    HeadlessHost host;
    host.stdin_redirected = true;
    host.Pointer(1, 10, 50).Pointer(0, 10, 50).Close();
    // Eight bytes: three spaces, the answer, Esc, q and two spare z. After y four remain, from Esc
    // on; after n the Esc and q are used up too and two remain.
    const std::string keys = std::string("   ") + answer + "\x1bqzz";
    host.stdin_bytes.assign(keys.begin(), keys.end());
    EXPECT_EQ(testing::Run(host, EditorMain), 0);
    EXPECT_EQ(Heights, Edited({{110, 149}}));
    EXPECT_EQ(host.stdin_bytes.size(), answer == 'y' ? 4u : 2u) << answer;
    // This host has no hook, so the row is read from the page after the run: y ends with the
    // question still on it, n has cleared it.
    EXPECT_EQ(Asked({{}, testing::RowText(0, 25), {}, false}), answer == 'y') << answer;
  }
}

TEST_F(CloseButton, AnEndingSignalIsNeverAskedAbout) {
  for (const bool closed_first : {false, true}) {
    HeadlessHost host;
    host.end_signal = SIGTERM;
    host.Pointer(1, 10, 50).Pointer(0, 10, 50);
    if (closed_first) host.Close();  // the signal comes while the question waits
    // The status follows the shell's convention of 128 plus the signal number. The stroke is
    // unsaved in both rounds, yet only the close brings up the question.
    EXPECT_EQ(testing::Run(host, EditorMain), 128 + SIGTERM) << closed_first;
    EXPECT_EQ(Asked({{}, testing::RowText(0, 25), {}, false}), closed_first) << closed_first;
    EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
  }
}

TEST_F(CloseButton, AfterEscItEndsAtOnce) {
  Stroke({{10, 50}}).Key(27);
  host_.Close();
  Key('n');
  EXPECT_EQ(RunAsScripted(), 0);
  EXPECT_FALSE(host_.ScriptDone());
  // Only the Esc was taken. The stroke is unsaved, but the n finds no question to answer.
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(CloseButton, AfterASaveItEndsAtOnce) {
  Stroke({{10, 50}}).Command(kScanF2, "kept");
  host_.Close();
  Key('n');
  EXPECT_EQ(RunAsScripted(), 0);
  EXPECT_FALSE(host_.ScriptDone());
  EXPECT_EQ(testing::ReadBytes("kept.exe"), GameWithBlock(Edited({{110, 149}})));
}

TEST_F(CloseButton, NAtTheNamePromptReturnsToTheName) {
  Stroke({{10, 50}}).Key(0, kScanF2).Key('a').Key('b');
  host_.Close();
  Key('n').Key('c').Key(13);
  EXPECT_EQ(RunToEnd(), 0);
  // The keys are F2, a, b, n, c, Enter, Esc and q, so snapshot 3 is the n at the question and
  // snapshot 4 the c at the restored prompt.
  ASSERT_EQ(seen_.size(), 8u);  // with Esc and q
  EXPECT_TRUE(Asked(seen_[3]));
  const auto above_prompt = [](const Seen& seen) {
    // The upper 192 lines of 320 pixels are 24 text rows of 8 lines. The prompt row is left out
    // because it differs: the b was not yet typed in snapshot 2.
    return std::vector<std::uint8_t>(seen.picture.begin(), seen.picture.begin() + 192 * 320);
  };
  EXPECT_TRUE(above_prompt(seen_[4]) == above_prompt(seen_[2]));
  EXPECT_EQ(seen_[4].prompt_row.rfind("? ab", 0), 0u) << seen_[4].prompt_row;
  EXPECT_EQ(testing::ReadBytes("abc.exe"), GameWithBlock(Edited({{110, 149}})));
}

TEST_F(CloseButton, YAtTheNamePromptEndsWithoutSaving) {
  Stroke({{10, 50}}).Key(0, kScanF2).Key('a');
  host_.Close();
  // The Enter would save under the name if y only closed the question; it must stay untaken.
  Key('y').Key(13);
  EXPECT_EQ(RunAsScripted(), 0);
  EXPECT_FALSE(host_.ScriptDone());
  EXPECT_FALSE(fs::exists("a.exe"));
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

TEST_F(CloseButton, NDuringAMessageReturnsToTheMessage) {
  Stroke({{10, 50}}).Command(kScanF3, "missing");
  host_.Close();
  // Esc answers the question as n does. It must not count as the key that ends the message, so the
  // message is still there when the space is taken.
  Key(27).Key(' ').Look();  // the key that ends the message, then editing again
  EXPECT_EQ(RunToEnd(), 0);
  // Counted from the end, so the length of the typed command does not matter: here n is 14 and the
  // answer is snapshot 9.
  const std::size_t n = seen_.size();  // the last keys: answer, space, look, Esc, q
  ASSERT_GE(n, 5u);
  EXPECT_TRUE(Asked(seen_[n - 5]));
  EXPECT_EQ(seen_[n - 4].prompt_row.rfind("File not found", 0), 0u) << seen_[n - 4].prompt_row;
  EXPECT_FALSE(Asked(seen_[n - 3]));
  EXPECT_EQ(Heights, Edited({{110, 149}}));
}

}  // namespace
}  // namespace marl
