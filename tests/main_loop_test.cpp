/*
 * Drives the whole editor through scripted input. A test queues keys and pointer states on a
 * HeadlessHost, then runs EditorMain until Esc and one more key end it or the script runs out.
 * What the run left behind is then checked: the globals Heights and ViewLeft, the files on disk,
 * and the host's own records of frames, text and display changes. The script must be complete
 * before the run starts, since control returns to the test only when the editor has ended.
 */
#include "editor/main_loop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "editor/state.h"
#include "formats/game_file.h"
#include "platform/keyboard.h"
#include "platform/run_command.h"
#include "platform/text_screen.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

namespace fs = std::filesystem;

// Runs the editor on `host`. A script that runs out closes the window, which also ends with
// status 0, so unless `runs_out` the script must have ended the program itself.
int RunEditor(HeadlessHost& host, bool runs_out = false, const EditorOptions& options = {}) {
  const int status = testing::Run(host, EditorMain, options);
  EXPECT_EQ(host.ended_by_exhausted_script, runs_out)
      << (runs_out ? "the program ended before its script did"
                   : "the script ran out: a key was lost");
  return status;
}

// Members are constructed before SetUp runs, so the temporary directory already exists when the
// sample game file is written under its bare name. The file's bytes and its terrain are kept as
// the values that runs are compared with.
class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = SampleGameFile();
    testing::WriteBytes("vandrel2.exe", game_);
    terrain_ = SampleTerrain();
  }

  int Run(bool runs_out = false) { return RunEditor(host_, runs_out, options_); }
  int H(int column) const { return Heights[static_cast<std::size_t>(column)]; }
  int Original(int column) const { return terrain_[static_cast<std::size_t>(column)]; }
  // ASSERT_EQ leaves only this helper at the first differing column; the calling test goes on.
  void ExpectUnedited() {
    for (int c = 0; c < kColumns; ++c) ASSERT_EQ(H(c), Original(c)) << c;
  }

  testing::TempDir dir_;
  std::vector<std::uint8_t> game_;
  std::array<std::uint8_t, kColumns> terrain_{};
  HeadlessHost host_;
  EditorOptions options_;
};

struct EditCase {
  int x, y;
  int height;  // -1: nothing changes
};

TEST_F(MainLoop, LeftClickEditsTheColumnUnderThePointer) {
  // A click at row y sets the height to 199 - y, so row 0 gives 199 and row 179 gives 20. From row
  // 180 down nothing is edited; x 168 is the last column left of the overview.
  const EditCase cases[] = {{5, 0, 199},  {5, 179, 20}, {319, 90, 109}, {0, 100, 99},
                            {5, 180, -1}, {5, 181, -1}, {0, 190, -1},   {168, 199, -1}};
  for (const EditCase& c : cases) {
    HeadlessHost host;
    host.Click(c.x, c.y).Key(27).Key(' ');
    EXPECT_EQ(RunEditor(host), 0);
    // All columns are compared, so a stray edit beside the clicked one fails too. It also shows
    // that a run starts from the file's terrain: column 105, set to 199 by the first case, must be
    // back at its original height in the third.
    for (int col = 0; col < kColumns; ++col)
      ASSERT_EQ(H(col), col == 100 + c.x && c.height >= 0 ? c.height : Original(col))
          << c.x << "," << c.y << " column " << col;
  }
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);  // nothing is written on the way out
}

TEST_F(MainLoop, ClicksWithoutAnEditRedrawNothing) {
  HeadlessHost quiet;
  quiet.Key(27).Key(' ');
  RunEditor(quiet);
  HeadlessHost clicked;
  clicked.Click(5, 180).Click(5, 181).Click(100, 190).Key(27).Key(' ');
  RunEditor(clicked);
  EXPECT_EQ(clicked.frames, quiet.frames);
}

TEST_F(MainLoop, OverviewClicksMoveTheView) {
  // The expected view is (x - 177) * 20, held between 0 and 2680: x 200 gives 23 * 20 = 460, x 169
  // would give -160 and becomes 0, x 319 would give 2840 and becomes 2680.
  const std::pair<int, int> cases[] = {{169, 0},   {177, 0},    {178, 20},
                                       {200, 460}, {311, 2680}, {319, 2680}};
  for (const auto& [x, view_left] : cases) {
    for (int y : {182, 190, 199}) {
      HeadlessHost host;
      host.Click(x, y).Key(27).Key(' ');
      RunEditor(host);
      EXPECT_EQ(ViewLeft, view_left) << x << "," << y;
    }
  }
  ExpectUnedited();
}

TEST_F(MainLoop, OtherButtonMasksDoNothing) {
  for (int mask : {2, 3, 4, 5, 6, 7}) {
    HeadlessHost host;
    // With mask 1 alone the first position would set column 105 to 199 and the second would move
    // the view to 460. Masks 3, 5 and 7 contain that bit and still must do nothing.
    host.Pointer(mask, 5, 0).Pointer(0, 5, 0).Pointer(mask, 200, 190).Pointer(0, 5, 0);
    host.Key(27).Key(' ');
    EditorOptions classic;
    classic.classic = true;
    RunEditor(host, false, classic);
    ExpectUnedited();
    EXPECT_EQ(ViewLeft, 100) << mask;
  }
}

TEST_F(MainLoop, DragPaintsEveryReportedPositionAndSkipsTheRest) {
  // The view starts at column 100, so x 10, 11 and 20 paint columns 110, 111 and 120. The jump
  // from 11 to 20 is not filled in.
  host_.Pointer(1, 10, 50).Pointer(1, 11, 60).Pointer(1, 20, 70).Pointer(0, 20, 70);
  host_.Key(27).Key(' ');
  Run();
  EXPECT_EQ(H(110), 149);
  EXPECT_EQ(H(111), 139);
  EXPECT_EQ(H(120), 129);
  for (int c = 112; c < 120; ++c) EXPECT_EQ(H(c), Original(c)) << c;
}

TEST_F(MainLoop, PositionsPastTheEdgeAreClamped) {
  // PointerUnits counts two units to a picture column. 5000 is clamped to 639, which is x 319 and
  // column 419; -300 becomes 0, column 100.
  host_.PointerUnits(1, 5000, 50).PointerUnits(1, -300, 50).PointerUnits(1, 20, 1000);
  host_.Pointer(0, 0, 0).Key(27).Key(' ');
  Run();
  EXPECT_EQ(H(419), 149);
  EXPECT_EQ(H(100), 149);
  EXPECT_EQ(ViewLeft, 100);  // y clamped to 199 at x 10: the bottom band, nothing
}

TEST_F(MainLoop, AKeyPressedWhileAButtonIsHeldIsLost) {
  // Together delivers Esc along with the press, while the button is still down.
  host_.Pointer(1, 5, 0).Together().Key(27).Pointer(0, 5, 0).Key('a');
  // Esc never arrived, so 'a' did not end it: the close at the script's end asks about the
  // edit, and the run ends as by a signal while the question waits.
  const int status = Run(true);
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_EQ(H(105), 199);
}

TEST_F(MainLoop, OtherKeysAreIgnored) {
  options_.classic = true;
  host_.Scan(kScanF1).Scan(kScanUp).Key('a').Scan(kScanF10).Key(255).Key(13).Key(27).Key('x');
  EXPECT_EQ(Run(), 0);
  // Run has checked that the script did not run out; this checks that no key was left over. So the
  // ignored keys were consumed, Esc left the loop and 'x' was the last key waited for.
  EXPECT_TRUE(host_.ScriptDone());
  ExpectUnedited();
  EXPECT_EQ(host_.display_restored, 1);
}

struct WaitCase {
  const char* key;
  InputWait wait;  // what the key is waited for in
};

TEST_F(MainLoop, TheHostIsToldWhatEachKeyIsWaitedFor) {
  const WaitCase cases[] = {
      {"a at the main loop", InputWait::kEvent},
      {"F3 at the main loop", InputWait::kEvent},
      {"x at the name prompt", InputWait::kLine},
      {"Tab at the name prompt", InputWait::kLine},
      {"Enter at the name prompt", InputWait::kLine},
      {"a key after the load's error", InputWait::kOther},
      {"Esc at the main loop", InputWait::kEvent},
      {"the last key", InputWait::kOther},
  };
  // F3 opens the name prompt, where x and Tab go in before Enter tries the load. No such file
  // exists, so an error waits for the space, and Esc is then read by the main loop again.
  host_.Key('a').Scan(kScanF3).Key('x').Key(9).Key(13).Key(' ').Key(27).Key(' ');
  std::vector<InputWait> seen;
  // Called before a key is handed over, so it records the wait which that key answers. The sizes
  // must match before the two lists are compared by index.
  host_.before_key = [&] { seen.push_back(host_.waiting); };
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].wait) << cases[i].key;
  EXPECT_EQ(host_.waiting, InputWait::kOther);  // once the program has ended
}

TEST_F(MainLoop, AfterEscAClickDoesNotEndTheProgram) {
  // Only a key ends the wait after Esc, so the script runs out here. In the main loop the same
  // click would have raised column 105 to 199.
  host_.Key(27).Click(5, 0);
  Run(true);
  ExpectUnedited();
}

TEST_F(MainLoop, StartShowsColumnsFromOneHundred) {
  host_.Key(27).Key(' ');
  Run();
  EXPECT_EQ(ViewLeft, 100);
  // Drawing mirrors the click rule: a height h has its pixel of colour 15 at row 199 - h.
  for (int x = 0; x < 320; ++x) ASSERT_EQ(testing::Pixel(0, x, 199 - Original(100 + x)), 15) << x;
  EXPECT_TRUE(host_.pointer_visible);
}

TEST_F(MainLoop, NoMouseEndsWithTheMessageInEightyColumnText) {
  host_.has_pointer = false;
  const int status = Run();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(host_.kept_text_screen, "Unable to initialize mouse");
  EXPECT_EQ(host_.last_frame.width, 640);
  EXPECT_EQ(TextColumns(), 80);
  ExpectUnedited();  // the terrain was read first
}

// Uses no fixture, because the fixture would write the very file that has to be missing.
TEST(MainLoopStart, MissingGameFileIsReportedBeforeTheDisplayChanges) {
  testing::TempDir dir;
  HeadlessHost host;
  host.stdout_redirected = true;
  const int status = testing::Run(host, EditorMain);
  EXPECT_EQ(status, 53);
  EXPECT_EQ(host.display_opened, 0);
  // rfind from position 0 tests for a prefix, so the address that follows is left unchecked.
  EXPECT_EQ(host.stdout_text.rfind("\r\nFile not found in module MARLEDIT at address ", 0), 0u);
  EXPECT_FALSE(fs::exists("vandrel2.exe"));
  EXPECT_NE(host.diagnostics.find("marledit: no vandrel2.exe in "), std::string::npos);
}

#ifdef _WIN32
// On Windows the copy is always made by marlcmd.exe beside the program: when it is not there,
// the prompt row says so until a key, and the editor goes on with the terrain.
TEST(MainLoopSave, AMissingMarlcmdIsNamedOnThePromptRow) {
  testing::TempDir dir;
  testing::WriteBytes("vandrel2.exe", SampleGameFile());
  HeadlessHost host;
  std::vector<std::string> prompt_rows;
  // The row is captured before a key is delivered because the message stays only until the next
  // one.
  host.before_key = [&] { prompt_rows.push_back(testing::RowText(0, 25)); };
  host.Click(5, 0).Scan(kScanF2).Text("x").Key(13).Key(' ').Key(27).Key('q');
  const int status = testing::Run(host, [&] {
    // Must come before EditorMain. The path points into the temporary directory, where no
    // marlcmd.exe has been put.
    SetDefaultInterpreter((dir.path() / "marlcmd.exe").string());
    EditorMain();
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(host.ended_by_exhausted_script);
  ASSERT_GE(prompt_rows.size(), 4u);
  // The last three keys are the space, Esc and 'q', so the third row from the end is the one shown
  // while the space was awaited. The size check above keeps this subtraction from wrapping.
  EXPECT_EQ(prompt_rows[prompt_rows.size() - 3].substr(0, 21), "marlcmd.exe not found");
  EXPECT_EQ(Heights[105], 199);
  EXPECT_FALSE(std::filesystem::exists("x.exe"));
}
#endif

TEST(MainLoopStart, AGameFileInCapitalsIsFoundAndNeedsNoHint) {
  testing::TempDir dir;
  // The file ends right after the last terrain byte, the shortest length that still holds the
  // whole block.
  testing::WriteBytes(
      "VANDREL2.EXE",
      testing::PatternBytes(static_cast<std::size_t>(kTerrainBlockOffset + kColumns)));
  HeadlessHost host;
  host.Key(27).Key(' ');
  EXPECT_EQ(testing::Run(host, EditorMain), 0);
  EXPECT_EQ(host.display_opened, 1);
  EXPECT_EQ(host.diagnostics, "");
}

TEST_F(MainLoop, ClosingTheWindowEndsWithoutWriting) {
  host_.Click(5, 0);  // then the script runs out: the window is closed, and closed again
  EXPECT_EQ(Run(true), 128 + SIGTERM);  // while the question waits, as by a signal
  EXPECT_EQ(H(105), 199);
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

}  // namespace
}  // namespace marl
