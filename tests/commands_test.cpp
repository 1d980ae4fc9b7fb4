/*
 * Runs the whole editor on a headless host to check saving and loading of terrain by name. A test
 * first queues clicks and keys, which do nothing until the run starts; the run then plays them,
 * records the text rows at each key taken and returns the exit status. What is checked afterwards
 * is what the run left behind: the interpreter commands, the files in a temporary folder, the
 * recorded rows and the editor's global heights. Keys that dismiss a message must be queued
 * exactly where the message appears, or the later input shifts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor/main_loop.h"
#include "editor/state.h"
#include "platform/keyboard.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

namespace fs = std::filesystem;
// Offset in the game file where GameWithBlock puts the heights, one byte for each column.
constexpr std::size_t kBlock = 42563;

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    // InterpreterPath prefers COMSPEC to the default interpreter, so a value from the user's
    // environment would change which program the saves start.
    unsetenv("COMSPEC");
    game_ = SampleGameFile();
    testing::WriteBytes("vandrel2.exe", game_);
    terrain_ = SampleTerrain();
    // Taken before a key is handed over, so a message that is wiped after its key is still on
    // record.
    host_.before_key = [this] {
      std::vector<std::string> rows;
      for (int row = 1; row <= 25; ++row) rows.push_back(testing::RowText(0, row));
      screens_.push_back(std::move(rows));
    };
  }

  // F2 or F3, the line typed, Enter.
  Commands& Command(std::uint8_t scan, std::string_view line) {
    host_.Scan(scan).Text(line).Key(13);
    return *this;
  }
  Commands& Save(std::string_view line) { return Command(kScanF2, line); }
  Commands& Load(std::string_view line) { return Command(kScanF3, line); }
  Commands& AnyKey() {
    host_.Key(' ');
    return *this;
  }

  // Runs the editor and ends it with Esc and a key; returns the exit status.
  int Run() {
    // Queued last, behind the test's own input, so a test must not add keys after calling Run.
    host_.Key(27).Key('q');
    const int status = testing::Run(host_, EditorMain);
    EXPECT_FALSE(host_.ended_by_exhausted_script) << "the editor did not take every key";
    return status;
  }

  // How often the prompt row began with `text` (the rest of the row may hold the picture)
  // when a key was taken.
  long PromptRowCount(std::string_view text) const {
    // Counts keys, not messages: text that stays through two keys counts twice. The character
    // after the match must end the word, so "? m" does not match a row that reads "? mymap".
    return std::count_if(screens_.begin(), screens_.end(), [&](const auto& rows) {
      const std::string& row = rows[24];
      return row.rfind(text, 0) == 0 &&
             (row.size() == text.size() || row[text.size()] == ' ' || row[text.size()] == '#');
    });
  }
  bool SawPromptRow(std::string_view text) const { return PromptRowCount(text) > 0; }
  // Whether some row showed `text` when a key was taken.
  bool SawOnScreen(std::string_view text) const {
    // Looks within single rows, so text that wraps onto the next row is not found.
    return std::any_of(screens_.begin(), screens_.end(), [&](const auto& rows) {
      return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
        return row.find(text) != std::string::npos;
      });
    });
  }

  // The sample terrain with the edits of the test.
  std::vector<std::uint8_t> GameWithBlock(const HeightArray& heights) const {
    // Starts from the untouched game bytes, so comparing a saved file with the result also proves
    // that nothing outside the block changed.
    auto bytes = game_;
    for (std::size_t i = 0; i < std::size_t{kColumns}; ++i)
      bytes[kBlock + i] = static_cast<std::uint8_t>(heights[i]);
    return bytes;
  }

  // Declared first, so the folder exists before SetUp writes the game file and is removed only
  // after the other members are gone.
  testing::TempDir dir_;
  std::vector<std::uint8_t> game_;
  std::array<std::uint8_t, kColumns> terrain_{};
  HeadlessHost host_;
  std::vector<std::vector<std::string>> screens_;  // rows 1 to 25 at each key
};

TEST_F(Commands, SaveThenLoadRoundTrip) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  // Screen row 0 is height 199 (199 - 0), and x 5 lands in column 105, which the checks below look
  // for.
  host_.Click(5, 0);
  Save("mymap");
  // Edits made after the save; the load has to undo both for Heights to equal `saved`.
  host_.Click(6, 0).Click(5, 100);
  Load("mymap");
  EXPECT_EQ(Run(), 0);
  // The whole list is compared: the save started one copy and the load started no command.
  ASSERT_EQ(host_.commands, std::vector<std::string>{"/C copy vandrel2.exe mymap.exe"});
  HeightArray saved;
  std::copy(terrain_.begin(), terrain_.end(), saved.begin());
  saved[105] = 199;
  EXPECT_EQ(testing::ReadBytes("mymap.exe"), GameWithBlock(saved));
  EXPECT_EQ(Heights, saved);  // the later edits are gone again
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
  EXPECT_TRUE(SawPromptRow("? mymap"));
}

TEST_F(Commands, AfterACommandTheViewIsRedrawnAtTheSameViewLeft) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  host_.Click(200, 190);  // ViewLeft 460
  Save("m");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ViewLeft, 460);
  // The prompt's question mark on row 25 must be gone once the picture is drawn again.
  EXPECT_EQ(testing::RowText(0, 25).find('?'), std::string::npos);
  // A height h is drawn at row 199 - h, so x 0 checks the pixel for terrain column 460 and x 319
  // the one for column 779.
  for (int x = 0; x < 320; ++x)
    ASSERT_EQ(testing::Pixel(0, x, 199 - terrain_[static_cast<std::size_t>(460 + x)]), 15) << x;
}

struct StemCase {
  const char* typed;
  const char* file;
};

// The name is cut to eight characters ("landscape1" gives "landscap"), loses its outer blanks and
// keeps its case. A typed backslash stays in the command, while the file lands in the folder
// `sub`.
TEST_F(Commands, TheTypedItemMakesTheName) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  fs::create_directory("sub");
  const StemCase cases[] = {
      {"landscape1", "landscap.exe"},
      {"   mymap   ", "mymap.exe"},
      {"sub\\abc", "sub/abc.exe"},
      {"UPPER", "UPPER.exe"},
  };
  for (const StemCase& c : cases) Save(c.typed);
  EXPECT_EQ(Run(), 0);
  for (const StemCase& c : cases) {
    EXPECT_EQ(testing::ReadBytes(c.file), game_) << c.typed;  // unedited: a plain copy
  }
  // Saves run in the order queued, so the command indexes match those of `cases`.
  EXPECT_EQ(host_.commands[0], "/C copy vandrel2.exe landscap.exe");
  EXPECT_EQ(host_.commands[2], "/C copy vandrel2.exe sub\\abc.exe");
}

// The copy and the write of the heights each use the name. If one of them split it at the blank,
// the edited block would not end up in "my map.exe".
TEST_F(Commands, AQuotedNameIsOneNameForTheCopyAndTheSave) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  host_.Click(5, 0);
  Save("\"my map\"");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(host_.commands, std::vector<std::string>{"/C copy vandrel2.exe \"my map.exe\""});
  HeightArray saved;
  std::copy(terrain_.begin(), terrain_.end(), saved.begin());
  saved[105] = 199;
  EXPECT_EQ(testing::ReadBytes("my map.exe"), GameWithBlock(saved));
}

TEST_F(Commands, ABlankInFrontOfANameNeverReachesAnotherFile) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  // 46000 bytes reach past kBlock (42563), so heights written here by mistake would change the
  // contents and be noticed.
  const auto before = testing::PatternBytes(46000);
  testing::WriteBytes("x.exe", before);
  host_.Click(5, 0);
  Save("\" x\"");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(host_.commands, std::vector<std::string>{"/C copy vandrel2.exe \" x.exe\""});
  EXPECT_EQ(testing::ReadBytes("x.exe"), before);
  HeightArray saved;
  std::copy(terrain_.begin(), terrain_.end(), saved.begin());
  saved[105] = 199;
  EXPECT_EQ(testing::ReadBytes(" x.exe"), GameWithBlock(saved));
}

TEST_F(Commands, TwoItemsAskAgain) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  // The comma makes two items where one is wanted, so nothing is copied and the prompt returns;
  // the next line typed, "c", answers that second prompt.
  Save("a,b");
  host_.Text("c").Key(13);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(SawPromptRow("? a,b"));
  EXPECT_EQ(host_.commands, std::vector<std::string>{"/C copy vandrel2.exe c.exe"});
  EXPECT_FALSE(fs::exists("a.exe"));
  EXPECT_EQ(testing::ReadBytes("c.exe"), game_);
}

TEST_F(Commands, RefusedNamesShowTheMessageAndTheEditorGoesOn) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  // An empty name still reaches the interpreter as ".exe", so a refused save fails in the copy,
  // whereas a refused load reports "Bad file name" on the prompt row.
  const char* cases[] = {"", "a.b", "a*", "sub\\"};
  for (const char* typed : cases) {
    Save(typed);
    AnyKey();  // the interpreter copied nothing: no save
  }
  for (const char* typed : cases) {
    Load(typed);
    AnyKey();
  }
  // Queued behind eight refusals, so the edit only happens if the editor survived them and took
  // one key for each.
  host_.Click(5, 0);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(SawPromptRow("Bad file name"));
  EXPECT_EQ(PromptRowCount("Bad file name"), 4);  // the loads'
  EXPECT_TRUE(SawOnScreen("File creation error"));
  EXPECT_EQ(Heights[105], 199);  // still editing afterwards
  std::vector<std::string> files;
  // No refused name may leave a file behind, not even an empty one.
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"vandrel2.exe"});
  EXPECT_EQ(host_.commands[0], "/C copy vandrel2.exe .exe");
}

// Runs in the browser build too, since a load starts no process.
TEST_F(Commands, LoadOfAMissingNameKeepsTheTerrain) {
  host_.Click(5, 0);
  Load("nothere");
  AnyKey();
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(SawPromptRow("File not found"));
  EXPECT_FALSE(fs::exists("nothere.exe"));
  EXPECT_EQ(Heights[105], 199);
  EXPECT_EQ(Heights[106], terrain_[106]);
}

// The copy onto itself is refused, yet the heights are still written, because the target is
// already the game file. Compare ReadOnlyTargetIsLeftAlone, where a failed copy means no save.
TEST_F(Commands, SavingUnderTheGameNameWritesTheGameFile) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  host_.Click(5, 0);
  Save("vandrel2");
  AnyKey();  // "File cannot be copied onto itself"
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(SawOnScreen("0 file(s) copied"));  // after "File cannot be copied onto itself"
  HeightArray saved;
  std::copy(terrain_.begin(), terrain_.end(), saved.begin());
  saved[105] = 199;
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), GameWithBlock(saved));
}

// These names are refused before RunCommand, hence the empty command list. Passed on, "a>b" could
// have created `a` or `b.exe` by redirection, so the files such names might leave are looked for
// as well.
TEST_F(Commands, RedirectionCharactersAndQuotesNeverReachTheInterpreter) {
  for (const char* typed : {"a>b", "a<b", "a|b", ">x", "x\"b"}) {
    Save(typed);
    AnyKey();  // "Bad file name"
  }
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host_.commands.empty());
  EXPECT_EQ(PromptRowCount("Bad file name"), 5);
  for (const char* f : {"a", "b", "b.exe", "x", "x.exe"}) EXPECT_FALSE(fs::exists(f)) << f;
}

TEST_F(Commands, ReadOnlyTargetIsLeftAlone) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  const auto before = testing::PatternBytes(46000);
  testing::WriteBytes("ro.exe", before);
  fs::permissions("ro.exe", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Save("ro");
  AnyKey();  // "Access denied": no save
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(SawOnScreen("Access denied"));
  EXPECT_EQ(testing::ReadBytes("ro.exe"), before);
}

TEST_F(Commands, ComspecNamesTheInterpreter) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  {
    // The inner block closes the script before it is started: its text must be on disk, and a file
    // still open for writing may not be executable.
    std::ofstream script("other.sh");
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > args.txt\ncp vandrel2.exe x.exe\n"
              "echo from other\nexit 3\n";
  }
  fs::permissions("other.sh", fs::perms::owner_all);
  setenv("COMSPEC", (dir_.path() / "other.sh").c_str(), 1);
  Save("x");
  AnyKey();  // it failed: its words stay until a key
  const int status = Run();
  unsetenv("COMSPEC");
  EXPECT_EQ(status, 0);
  std::ifstream args("args.txt");
  std::string text((std::istreambuf_iterator<char>(args)), std::istreambuf_iterator<char>());
  // The count of 1 shows that the tail arrives as a single argument, blanks included, and is not
  // split into words.
  EXPECT_EQ(text, "1|/C copy vandrel2.exe x.exe");
  EXPECT_EQ(host_.last_program, (dir_.path() / "other.sh").string());
  EXPECT_TRUE(SawOnScreen("from other"));
  // It said it failed: whatever it left under the name is not saved into.
  EXPECT_EQ(testing::ReadBytes("x.exe"), game_);
}

TEST_F(Commands, AnInterpreterThatCannotStartIsReportedAndTheEditorGoesOn) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  // The start fails for neither memory nor folder name, so RunCommand falls through to
  // kIllegalFunctionCall, which the editor shows on the prompt row.
  setenv("COMSPEC", (dir_.path() / "missing-interpreter").c_str(), 1);
  Save("x");
  AnyKey();
  const int status = Run();
  unsetenv("COMSPEC");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(SawPromptRow("Illegal function call"));
}

// A host that cannot start a program in the current folder: its name is too long.
class FolderNameTooLongHost : public HeadlessHost {
 public:
  // Starts nothing and only sets the flag that RunCommand turns into kBadFileName when a start
  // fails.
  CommandResult Spawn(const ProgramCall&, const std::function<void(std::string_view)>&) override {
    CommandResult result;
    result.folder_name_too_long = true;
    return result;
  }
};

TEST_F(Commands, AFolderNameTooLongToStartTheInterpreterInIsABadFileName) {
  // Replaces the fixture's host, so Run and `screens_` do not apply: the test records row 25
  // itself and queues its own Esc and final key.
  FolderNameTooLongHost host;
  // Makes RunCommand call Spawn instead of doing the interpreter's work in this process.
  host.starts_programs = true;  // in the browser build too
  std::vector<std::string> prompt_rows;
  host.before_key = [&] { prompt_rows.push_back(testing::RowText(0, 25)); };
  host.Scan(kScanF2).Text("x").Key(13).Key(' ').Key(27).Key('q');
  EXPECT_EQ(testing::Run(host, EditorMain), 0);
  EXPECT_FALSE(host.ended_by_exhausted_script);
  EXPECT_TRUE(std::any_of(prompt_rows.begin(), prompt_rows.end(), [](const std::string& row) {
    return row.rfind("Bad file name", 0) == 0;
  }));
  EXPECT_FALSE(fs::exists("x.exe"));
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

TEST_F(Commands, BreakAtThePromptEndsWithoutSaving) {
  // With output redirected the report does not wait at the console, so standard output holds
  // "*Break*" alone, without the line asking for a key.
  host_.stdout_redirected = true;
  // Key 3 is Ctrl-C, typed before Enter. Run is not used here because its closing keys would never
  // be taken.
  host_.Click(5, 0).Scan(kScanF2).Text("abc").Key(3);
  const int status = testing::Run(host_, EditorMain);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host_.stdout_text, "*Break*");
  EXPECT_FALSE(fs::exists("abc.exe"));
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

TEST_F(Commands, MouseButtonsDoNothingAtThePrompt) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  // The click falls between F2 and the name: it must neither edit column 105 nor disturb the
  // typing, so m.exe is still made.
  host_.Scan(kScanF2).Click(5, 0).Text("m").Key(13);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Heights[105], terrain_[105]);
  EXPECT_TRUE(fs::exists("m.exe"));
}

}  // namespace
}  // namespace marl
