// F5 plays the terrain: the play command's words, and the real stand-in program run on a
// fresh copy of the game with the edited terrain, outside the game's folder, which is gone
// after the play; a command that fails or is not set says so on the prompt row.
#include "editor/play.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "editor/layout.h"
#include "editor/main_loop.h"
#include "editor/state.h"
#include "formats/game_file.h"
#include "platform/keys.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

namespace fs = std::filesystem;

struct WordsCase {
  const char* name;
  const char* line;
  std::vector<std::string> words;
};

void PrintTo(const WordsCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayCommandWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(PlayCommandWords, SplitAsATailThenGiven) {
  const WordsCase& c = GetParam();
  EXPECT_EQ(PlayWords(c.line, "/t/x y/vandrel2.exe", "/games/v", "/t/x y"), c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlayCommandWords,
    ::testing::Values(WordsCase{"CopyAlone", "emu %f", {"emu", "/t/x y/vandrel2.exe"}},
                      WordsCase{"EachPlace",
                                "dosbox -c \"mount c %d\" -c \"mount d %t\"",
                                {"dosbox", "-c", "mount c /games/v", "-c", "mount d /t/x y"}},
                      WordsCase{
                          "InsideAWord", "emu --game=%f", {"emu", "--game=/t/x y/vandrel2.exe"}},
                      WordsCase{"PercentSigns", "emu 100%% %x %", {"emu", "100%", "%x", "%"}},
                      WordsCase{"BlanksAndTabs", "  emu \t %d  ", {"emu", "/games/v"}},
                      WordsCase{"Nothing", "   ", {}}),
    [](const auto& test) { return std::string(test.param.name); });

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
    fs::create_directory("game");
    fs::create_directory("record");
    game_ = fs::absolute("game");
    record_ = fs::absolute("record");
    fs::current_path(game_);
    testing::WriteBytes("vandrel2.exe", SampleGameFile());
    testing::WriteBytes("mod1.exe", SampleGameFile());
    host_.before_key = [this] { prompt_rows_.push_back(testing::RowText(0, kPromptRow)); };
  }
  // Runs the editor: a click at (10, 50) sets column 110 to 149, then F5, then `after` keys.
  int PlayWith(const std::string& play, int keys_after = 0) {
    options_.play = play;
    host_.Pointer(1, 10, 50).Pointer(0, 10, 50).Scan(kScanF5);
    for (int i = 0; i < keys_after; ++i) host_.Key(' ');
    host_.Key(27).Key(' ');
    const int status = testing::Run(host_, EditorMain, options_);
    EXPECT_FALSE(host_.ended_by_exhausted_script) << "the editor did not take every key";
    return status;
  }
  std::string StandIn(const std::string& rest = "") const {
    return std::string(PLAY_STAND_IN_PATH) + " \"" + record_.string() + "\" %f %d %t" + rest;
  }

  testing::TempDir dir_;
  fs::path game_;
  fs::path record_;
  HeadlessHost host_;
  EditorOptions options_;
  std::vector<std::string> prompt_rows_;
};

TEST_F(Play, RunsTheCommandOnAFreshCopyWithTheTerrainAsItIs) {
  EXPECT_EQ(PlayWith(StandIn()), 0);
  auto expected = SampleGameFile();
  expected[kTerrainBlockOffset + 110] = 149;
  EXPECT_EQ(testing::ReadBytes(record_ / "copy.exe"), expected);
  const std::vector<std::string> lines = Lines(record_ / "play.txt");
  ASSERT_EQ(lines.size(), 4u);
  const fs::path copy = lines[0];
  EXPECT_EQ(copy.filename(), "vandrel2.exe");
  EXPECT_EQ(copy.parent_path(), fs::path(lines[2]));
  EXPECT_EQ(fs::path(lines[1]), game_);
  EXPECT_EQ(fs::path(lines[3]), game_);  // run in the game's folder
  EXPECT_NE(copy.parent_path(), game_);
  EXPECT_FALSE(fs::exists(lines[2])) << "the play's folder is left";
  // The game and the copies are as they were; nothing new beside them.
  EXPECT_EQ(testing::ReadBytes(game_ / "vandrel2.exe"), SampleGameFile());
  EXPECT_EQ(testing::ReadBytes(game_ / "mod1.exe"), SampleGameFile());
  EXPECT_EQ(std::distance(fs::directory_iterator(game_), fs::directory_iterator()), 2);
  // A play that ended well says nothing: the prompt row shows the overview at every key.
  ASSERT_FALSE(prompt_rows_.empty());
  for (const std::string& row : prompt_rows_) EXPECT_EQ(row, prompt_rows_.front());
  EXPECT_EQ(Heights[110], 149) << "the terrain in the editor is as it was";
}

// A close while the play runs ends the editor as it does while a save's copy runs; Ctrl-Break
// stops the play and the editor goes on. Either way the play's folder is gone.
TEST_F(Play, ACloseWhileItRunsEndsTheEditorAndTheFolderGoes) {
  host_.close_while_running = [&] { return fs::exists(record_ / "play.txt"); };
  options_.play = StandIn(" wait");
  host_.Pointer(1, 10, 50).Pointer(0, 10, 50).Scan(kScanF5);
  EXPECT_EQ(testing::Run(host_, EditorMain, options_), 0);
  const std::vector<std::string> lines = Lines(record_ / "play.txt");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_FALSE(fs::exists(lines[2])) << "the play's folder is left";
}

TEST_F(Play, CtrlBreakStopsItAndTheEditorGoesOn) {
  bool pressed = false;
  host_.close_while_running = [&] {
    if (!pressed && fs::exists(record_ / "play.txt")) {
      pressed = true;
      host_.Scan(kScanBreak);
      host_.Key(' ').Key(27).Key(' ');  // the message's key, then the end
    }
    return false;
  };
  options_.play = StandIn(" wait");
  host_.Pointer(1, 10, 50).Pointer(0, 10, 50).Scan(kScanF5);
  EXPECT_EQ(testing::Run(host_, EditorMain, options_), 0);
  EXPECT_FALSE(host_.ended_by_exhausted_script);
  EXPECT_TRUE(pressed);
  ASSERT_GE(prompt_rows_.size(), 2u);
  EXPECT_EQ(prompt_rows_[1], "Play stopped");
  const std::vector<std::string> lines = Lines(record_ / "play.txt");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_FALSE(fs::exists(lines[2])) << "the play's folder is left";
}

// The stand-in as a message names a program: by its file's name.
#ifdef _WIN32
const std::string kStandInName = "play_stand_in.exe";
#else
const std::string kStandInName = "play_stand_in";
#endif

struct FailureCase {
  const char* name;
  std::string play;  // after the stand-in's path, or a command line of its own
  bool stand_in;
  std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayFails : public Play, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlayFails, SaysSoOnThePromptRowUntilAKey) {
  const FailureCase& c = GetParam();
  EXPECT_EQ(PlayWith(c.stand_in ? StandIn(c.play) : c.play, 1), 0);
  // At F5 the prompt row is the overview's; the message waits for the next key, which gives
  // the picture back.
  ASSERT_EQ(prompt_rows_.size(), 4u);
  EXPECT_EQ(prompt_rows_[1], c.message);
  EXPECT_LE(c.message.size(), 40u);
  EXPECT_EQ(prompt_rows_[2], prompt_rows_[0]) << "the key gives back the picture";
  EXPECT_EQ(testing::ReadBytes(game_ / "vandrel2.exe"), SampleGameFile());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayFails,
    ::testing::Values(
        FailureCase{"EndsWithAFailure", " 3", true, kStandInName + " ended with status 3"},
        FailureCase{"CannotStart", "/no/such/emulator %f", false, "Cannot start emulator"},
        FailureCase{"NotOnTheSearchPath", "marledit-no-such-emulator %f", false,
                    "Cannot start marledit-no-such-emulator"},
        FailureCase{"NotSet", "", false, "Set play=COMMAND %f (or --play) to play"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace marl
