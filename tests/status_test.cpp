#include "editor/status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "editor/layout.h"
#include "editor/main_loop.h"
#include "editor/state.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/status.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

const std::string kDash = " \xE2\x80\x94 ";  // an em dash between blanks

struct LineCase {
  const char* name;
  std::string file;
  bool unsaved;
  std::optional<GroundSpot> spot;
  std::string line;
  std::optional<ColumnSpan> range = std::nullopt;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class StatusLineText : public ::testing::TestWithParam<LineCase> {};

TEST_P(StatusLineText, NamesTheFileTheStarAndTheSpot) {
  const LineCase& c = GetParam();
  EXPECT_EQ(StatusLine(c.file, c.unsaved, c.spot, c.range), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusLineText,
    ::testing::Values(
        LineCase{"saved_no_spot", "vandrel2.exe", false, std::nullopt, "vandrel2.exe"},
        LineCase{"unsaved_no_spot", "vandrel2.exe", true, std::nullopt, "*vandrel2.exe"},
        LineCase{"saved_spot", "mymap.exe", false, GroundSpot{1500, 90, 150},
                 "mymap.exe" + kDash + "column 1500, height 90, pointer 150"},
        LineCase{"unsaved_spot_edges", "VANDREL2.EXE", true, GroundSpot{0, 255, 20},
                 "*VANDREL2.EXE" + kDash + "column 0, height 255, pointer 20"},
        LineCase{"last_column_flat", "abc.exe", false, GroundSpot{2999, 0, 199},
                 "abc.exe" + kDash + "column 2999, height 0, pointer 199"},
        LineCase{"spot_and_range", "abc.exe", true, GroundSpot{1410, 145, 150},
                 "*abc.exe" + kDash +
                     "column 1410, height 145, pointer 150, range 1000\xE2\x80\x93"
                     "1400",
                 ColumnSpan{1000, 1400}},
        LineCase{"range_alone", "abc.exe", false, std::nullopt,
                 "abc.exe" + kDash +
                     "range 7\xE2\x80\x93"
                     "7",
                 ColumnSpan{7, 7}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(WindowTitleText, IsTheStatusADashAndTheProgramOrTheProgramAlone) {
  EXPECT_EQ(WindowTitle("*abc.exe"), "*abc.exe" + kDash + "marledit");
  EXPECT_EQ(WindowTitle(""), "marledit");
}

// The editor on the headless host, with the status the user saw at each key taken.
class EditorStatus : public ::testing::Test {
 public:
  void SetUp() override {
    // An inherited COMSPEC would name the interpreter that a save runs, so it is cleared first.
    unsetenv("COMSPEC");
    testing::WriteBytes("vandrel2.exe", SampleGameFile());
    terrain_ = SampleTerrain();
    host_.before_key = [this] { seen_.push_back(CurrentStatus()); };
  }

  EditorStatus& Key(std::uint8_t ch, std::uint8_t scan = 0) {
    host_.Key(ch, scan);
    ++keys_;
    return *this;
  }
  // A key the editor ignores, to look at the status.
  EditorStatus& Look() {
    looks_.push_back(keys_);
    return Key('q');
  }
  EditorStatus& Move(int x, int y) {
    host_.Pointer(0, x, y);
    return *this;
  }
  EditorStatus& Stroke(int x1, int y1, int x2, int y2) {
    host_.Pointer(1, x1, y1).Pointer(1, x2, y2).Pointer(0, x2, y2);
    return *this;
  }
  EditorStatus& Command(std::uint8_t scan, std::string_view line) {
    Key(0, scan);
    looks_.push_back(keys_);  // the status while the name is typed
    for (char c : line) Key(static_cast<std::uint8_t>(c));
    return Key(13);
  }
  int RunToEnd() {
    Key(27).Key(' ');
    const int status = testing::Run(host_, EditorMain, options_);
    EXPECT_FALSE(host_.ended_by_exhausted_script) << "the editor did not take every key";
    EXPECT_EQ(seen_.size(), keys_);
    return status;
  }
  std::string Looked(std::size_t i) const {
    return i < looks_.size() && looks_[i] < seen_.size() ? seen_[looks_[i]] : "(not seen)";
  }
  int Original(int column) const { return terrain_[static_cast<std::size_t>(column)]; }
  static std::string Spot(int column, int height, int pointer) {
    return kDash + "column " + std::to_string(column) + ", height " + std::to_string(height) +
           ", pointer " + std::to_string(pointer);
  }

  testing::TempDir dir_;
  std::array<std::uint8_t, kColumns> terrain_{};
  HeadlessHost host_;
  EditorOptions options_;
  std::vector<std::string> seen_;
  std::size_t keys_ = 0;
  std::vector<std::size_t> looks_;
};

TEST_F(EditorStatus, FollowsThePointerOverTheRowsAClickEdits) {
  Look();
  Move(0, 0).Look().Move(150, 100).Look().Move(319, 179).Look();
  // The rows below the view, the overview, the band left of it, beyond the picture's right
  // and top edges (clamped there by the driver), and a pointer gone from the window.
  Move(150, 180).Look().Move(200, 190).Look().Move(20, 195).Look();
  host_.PointerUnits(0, 700, 50);
  Look();
  host_.PointerUnits(0, 10, -5);
  Look();
  Move(30, 40);
  host_.Away();
  Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0), "vandrel2.exe");
  EXPECT_EQ(Looked(1), "vandrel2.exe" + Spot(100, Original(100), 199));
  EXPECT_EQ(Looked(2), "vandrel2.exe" + Spot(250, Original(250), 99));
  EXPECT_EQ(Looked(3), "vandrel2.exe" + Spot(419, Original(419), 20));
  for (std::size_t i = 4; i <= 9; ++i) EXPECT_EQ(Looked(i), "vandrel2.exe") << i;
  EXPECT_EQ(seen_.back(), "vandrel2.exe");  // the last key's wait after Esc
}

TEST_F(EditorStatus, FollowsStrokesUndoTheSaveAndTheLoad) {
  Stroke(10, 50, 12, 60).Look();              // 0: the pointer still where the stroke ended
  Key(26).Look();                             // 1: Ctrl+Z
  Key(25).Look();                             // 2: Ctrl+Y
  Command(kScanF2, "mymap").Look();           // 3: at the prompt, 4: saved
  Stroke(12, 100, 12, 100).Look();            // 5
  Move(50, 60).Command(kScanF3, "vandrel2");  // 6: at the prompt
  Look();                                     // 7: loaded back
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0), "*vandrel2.exe" + Spot(112, 139, 139));
  EXPECT_EQ(Looked(1), "vandrel2.exe" + Spot(112, Original(112), 139));
  EXPECT_EQ(Looked(2), "*vandrel2.exe" + Spot(112, 139, 139));
  EXPECT_EQ(Looked(3), "*vandrel2.exe");
  EXPECT_EQ(Looked(4), "mymap.exe" + Spot(112, 139, 139));
  EXPECT_EQ(Looked(5), "*mymap.exe" + Spot(112, 99, 99));
  EXPECT_EQ(Looked(6), "*mymap.exe");
  EXPECT_EQ(Looked(7), "vandrel2.exe" + Spot(150, Original(150), 139));
}

TEST_F(EditorStatus, SaysTheRangeWhileOneIsSetAtThePromptToo) {
  Move(300, 10).Key(']').Look();         // 0: one end is a range of one column
  Move(20, 100).Key('[').Look();         // 1
  Move(20, 185).Look();                  // 2: no spot off the rows a click edits
  host_.Click(200, 190);                 // the view to 460
  Move(0, 0).Command(kScanF2, "mymap");  // 3: at the prompt
  Key(8).Look();                         // 4: Backspace clears it
  EXPECT_EQ(RunToEnd(), 0);
  const std::string range =
      ", range 120\xE2\x80\x93"
      "400";
  EXPECT_EQ(Looked(0), "vandrel2.exe" + Spot(400, Original(400), 189) +
                           ", range 400\xE2\x80\x93"
                           "400");
  EXPECT_EQ(Looked(1), "vandrel2.exe" + Spot(120, Original(120), 99) + range);
  EXPECT_EQ(Looked(2), "vandrel2.exe" + kDash + range.substr(2));
  EXPECT_EQ(Looked(3), "vandrel2.exe" + kDash + range.substr(2));
  EXPECT_EQ(Looked(4), "mymap.exe" + Spot(460, Original(460), 199));
}

// A copy named on the command line: its terrain from the start, its name in the status, and
// the history starting there.
TEST_F(EditorStatus, ACopyNamedAtTheStartIsReadAndNamed) {
  auto copy = SampleGameFile();
  for (std::size_t i = 0; i < kColumns; ++i)
    copy[kTerrainBlockOffset + i] = static_cast<std::uint8_t>(40 + i % 100);
  testing::WriteBytes("Mod1.exe", copy);
  options_.open_copy = "Mod1.exe";
  Look().Move(10, 20).Look().Key(26).Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0), "Mod1.exe");
  EXPECT_EQ(Looked(1), "Mod1.exe" + Spot(110, 50, 179));
  EXPECT_EQ(Looked(2), "Mod1.exe" + Spot(110, 50, 179));  // nothing before it to undo
  for (std::size_t i = 0; i < kColumns; ++i)
    ASSERT_EQ(Heights[i], 40 + static_cast<int>(i % 100)) << "column " << i;
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), SampleGameFile());
}

TEST_F(EditorStatus, ACopyThatCannotBeReadAtTheStartSaysWhyAndLeavesTheGame) {
  options_.open_copy = "gone.exe";
  std::vector<std::string> prompt_rows;
  host_.before_key = [&] {
    seen_.push_back(CurrentStatus());
    prompt_rows.push_back(testing::RowText(0, kPromptRow));
  };
  Key(' ').Look();  // the message's key, then the editor
  EXPECT_EQ(RunToEnd(), 0);
  ASSERT_FALSE(prompt_rows.empty());
  EXPECT_EQ(prompt_rows[0], "File not found");
  EXPECT_EQ(Looked(0), "vandrel2.exe");
  EXPECT_FALSE(std::filesystem::exists("gone.exe"));
}

TEST_F(EditorStatus, NamesTheFilesAsTheFileSystemSpellsThem) {
  // By way of another name: wine keeps a file's spelling on a rename that changes only its case.
  std::filesystem::rename("vandrel2.exe", "game.tmp");
  std::filesystem::rename("game.tmp", "VANDREL2.EXE");
  std::filesystem::create_directory("sub");
  Look();
  Command(kScanF2, "Sub\\Abc").Look();
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(Looked(0), "VANDREL2.EXE");
  EXPECT_TRUE(std::filesystem::exists("sub/Abc.exe"));
  EXPECT_EQ(Looked(2), "Abc.exe");
}

TEST_F(EditorStatus, TheHostIsToldOnlyOfChanges) {
  Move(10, 10).Move(10, 10).Move(10, 10).Look();
  EXPECT_EQ(RunToEnd(), 0);
  ASSERT_FALSE(host_.statuses.empty());
  EXPECT_EQ(host_.statuses.front(), "vandrel2.exe");
  // Only neighbours are compared, because the first and last statuses are rightly the same text.
  for (std::size_t i = 1; i < host_.statuses.size(); ++i)
    EXPECT_NE(host_.statuses[i], host_.statuses[i - 1]) << i;
  EXPECT_EQ(host_.statuses.size(), 3u);  // the file, the spot, the file again after Esc
}

}  // namespace
}  // namespace marl
