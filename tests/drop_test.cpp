/*
 * Checks how a folder is written into the settings file and how a folder dropped on the window
 * ends a run. The settings tests work on real files in a temporary folder: they plant settings,
 * links or leftovers, call RememberDir, then compare bytes, link targets and the number of files.
 * The drop tests queue drops and keys on a HeadlessHost before the run starts, run the editor or
 * its start messages, and read the outcome from the end status, the screen text and
 * TakeDroppedFolder. That call hands a dropped folder over once, so its place among the checks
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/main_loop.h"
#include "platform/file_system.h"
#include "platform/hosts/desktop/desktop_options.h"
#include "platform/program_end.h"
#include "platform/text_screen.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" as it is on disk, which the line-end cases compare. A file that cannot
// be opened reads as "", the same as an empty one.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces what the file held; the temporary stream closes at the end of the statement, so the
// bytes are there for the next call. The parent folder must exist, since a failed open goes
// unreported.
void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct RememberCase {
  const char* name;
  const char* before;  // null: no file
  std::string after;
};

// GoogleTest finds this by the parameter's type and prints the case's name with a failure, where
// it would otherwise dump the struct's bytes.
void PrintTo(const RememberCase& c, std::ostream* os) {
  *os << c.name;
}

class RememberedDir : public ::testing::TestWithParam<RememberCase> {};

// The whole file is compared, so a line that should have been left alone fails the case as surely
// as a wrong dir line.
TEST_P(RememberedDir, ReplacesTheLastDirLineOrAppendsOne) {
  const RememberCase& c = GetParam();
  testing::TempDir dir;
  const fs::path settings = dir.path() / "config" / "marledit" / "marledit.conf";
  // With null not even the folders are made, so RememberDir has to create both config and marledit
  // itself.
  if (c.before) {
    fs::create_directories(settings.parent_path());
    Write(settings, c.before);
  }
  std::string problem;
  EXPECT_TRUE(RememberDir(HostFileSystem(), settings, "/games/v 2", problem)) << problem;
  EXPECT_EQ(Read(settings), c.after);
  EXPECT_FALSE(fs::exists(settings.string() + ".new"));
}

// In LastDirReplacedInPlace the second dir line is the one rewritten: its indent and trailing
// blanks go, its "\r\n" stays, and neither "dir = /a" nor the commented "# dir = /c" is touched.
// NoLastNewline needs a line end put in before the appended line, while DirAtTheEndWithoutNewline
// ends without one, as before.
INSTANTIATE_TEST_SUITE_P(
    Files, RememberedDir,
    ::testing::Values(RememberCase{"NoFileNorFolder", nullptr, "dir = /games/v 2\n"},
                      RememberCase{"Empty", "", "dir = /games/v 2\n"},
                      RememberCase{"OtherLinesKept", "# mine\nscale = 3\n",
                                   "# mine\nscale = 3\ndir = /games/v 2\n"},
                      RememberCase{"NoLastNewline", "scale = 3", "scale = 3\ndir = /games/v 2\n"},
                      RememberCase{
                          "LastDirReplacedInPlace",
                          "dir = /a\r\n  dir=/b  \r\nscale = 3\n# dir = /c\ncolour = red\n",
                          "dir = /a\r\ndir = /games/v 2\r\nscale = 3\n# dir = /c\ncolour = red\n"},
                      RememberCase{"DirAtTheEndWithoutNewline", "scale=1\ndir = /a",
                                   "scale=1\ndir = /games/v 2"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RememberedDirRefused, WhenTheFileIsNoFileOrTooLarge) {
  // The relative names below and those under dir.path() mean the same files, so the temporary
  // folder has to be the current one while dir lives.
  testing::TempDir dir;
  std::string problem;
  fs::create_directory("folder.conf");
  EXPECT_FALSE(RememberDir(HostFileSystem(), dir.path() / "folder.conf", "/games", problem));
  EXPECT_NE(problem.find("is not a file"), std::string::npos) << problem;
  // 65537 bytes, one more than the 64 KiB the message names.
  const std::string large(64 * 1024 + 1, '#');
  Write("large.conf", large);
  EXPECT_FALSE(RememberDir(HostFileSystem(), dir.path() / "large.conf", "/games", problem));
  EXPECT_NE(problem.find("over 64 KiB"), std::string::npos) << problem;
  // A refusal leaves the old settings byte for byte, and no half-made file beside them.
  EXPECT_EQ(Read("large.conf"), large);
  EXPECT_FALSE(fs::exists("large.conf.new"));
}

// The settings folder as a case leaves it: what each name there is, a link by its target.
struct Planted {
  // Relative to the case's temporary folder.
  fs::path path;
  std::string bytes;  // for a link: where it leads
  bool link = false;
};

struct ThroughCase {
  const char* name;
  std::vector<Planted> plants;  // made before the drop, in order
  const char* folder;
  // The full message, not a part of it, with '/' between folder and file; the test puts in the
  // system's own separator.
  std::string problem;         // empty: remembered
  std::vector<Planted> after;  // what must then hold, besides the plants that are not named
};

void PrintTo(const ThroughCase& c, std::ostream* os) {
  *os << c.name;
}

// The table of cases below copies these while statics are initialised, which runs in order of
// definition within a file, so they must stay above it.
const fs::path kSettings = fs::path("config") / "marledit.conf";
const std::string kMine = "# mine\nscale = 3\n";
const std::string kRemembered = kMine + "dir = /games/v 2\n";
constexpr const char* kFolder = "/games/v 2";

// Makes the parent folder first, so a case need not list folders. A link is made whether or not
// its target exists, and its target is read from the link's own folder: "../victim.txt" planted in
// config leads to victim.txt beside config.
void Plant(const Planted& plant) {
  if (plant.path.has_parent_path()) fs::create_directories(plant.path.parent_path());
  if (plant.link) {
    fs::create_symlink(plant.bytes, plant.path);
  } else {
    Write(plant.path, plant.bytes);
  }
}

// The names ending in .new and .new1 are where a replacement might be written. If one is taken, by
// a file or a link, it must be passed over: victim.txt stays "precious" and the stale files keep
// their bytes. In WouldOutgrowWhatIsRead ten bytes are left below the limit, but a line end, the
// 16 characters of "dir = /games/v 2" and its own line end need 18.
const ThroughCase kThroughCases[] = {
    {"LinkPlantedAtTheNewName",
     {{kSettings, kMine},
      {"victim.txt", "precious"},
      {"config/marledit.conf.new", "../victim.txt", true}},
     kFolder,
     "",
     {{"victim.txt", "precious"}, {kSettings, kRemembered}}},
    {"LinkToNothingPlantedAtTheNewName",
     {{kSettings, kMine}, {"config/marledit.conf.new", "../made.txt", true}},
     kFolder,
     "",
     {{kSettings, kRemembered}}},
    {"FileLeftAtTheNewNames",
     {{kSettings, kMine},
      {"config/marledit.conf.new", "stale"},
      {"config/marledit.conf.new1", "stale too"}},
     kFolder,
     "",
     {{"config/marledit.conf.new", "stale"}, {kSettings, kRemembered}}},
    {"LinkIntoDotfiles",
     {{"dotfiles/marledit/marledit.conf", kMine},
      {kSettings, "../dotfiles/marledit/marledit.conf", true}},
     kFolder,
     "",
     {{kSettings, "../dotfiles/marledit/marledit.conf", true},
      {"dotfiles/marledit/marledit.conf", kRemembered}}},
    {"LinkToALink",
     {{"dotfiles/marledit.conf", kMine},
      {"dotfiles/current.conf", "marledit.conf", true},
      {kSettings, "../dotfiles/current.conf", true}},
     kFolder,
     "",
     {{kSettings, "../dotfiles/current.conf", true},
      {"dotfiles/current.conf", "marledit.conf", true},
      {"dotfiles/marledit.conf", kRemembered}}},
    {"LinkThatLeadsNowhere",
     {{kSettings, "../dotfiles/none.conf", true}},
     kFolder,
     "config/marledit.conf is a link that leads nowhere: the folder is not remembered",
     {{kSettings, "../dotfiles/none.conf", true}}},
    {"LineEndsInTheName",
     {{kSettings, kMine}},
     "/games/x\nscale = 1\nfullscreen = yes",
     "the folder's name holds a control character: the folder is not remembered",
     {{kSettings, kMine}}},
    {"BlankAtTheNamesEnd",
     {{kSettings, kMine}},
     "/games/v 2 ",
     "the folder's name ends in a blank: the folder is not remembered",
     {{kSettings, kMine}}},
    {"TabInTheName",
     {{kSettings, kMine}},
     "/games/v\t2",
     "the folder's name holds a control character: the folder is not remembered",
     {{kSettings, kMine}}},
    {"WouldOutgrowWhatIsRead",
     {{kSettings, std::string(kMaxSettingsBytes - 10, '#')}},
     kFolder,
     "config/marledit.conf would be over 64 KiB: the folder is not remembered",
     {{kSettings, std::string(kMaxSettingsBytes - 10, '#')}}},
};

class RememberedThrough : public ::testing::TestWithParam<ThroughCase> {};

// The settings are written through a file made new, whatever was left beside them, and a
// settings file that is a link stays one; a folder that would not read back is not written.
TEST_P(RememberedThrough, TheFolderSettingsFile) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsSpecialFiles);
  const ThroughCase& c = GetParam();
  // Looks at the case's plants first, so that the cases made of plain files are not skipped along
  // with those that need links.
  if (std::any_of(c.plants.begin(), c.plants.end(), [](const Planted& p) { return p.link; })) {
    MARL_SKIP_IN_WINDOWS_BUILD("the Windows build makes no symbolic links in wine");
  }
  testing::TempDir dir;
  for (const Planted& plant : c.plants) Plant(plant);
  std::string problem;
  EXPECT_EQ(RememberDir(HostFileSystem(), kSettings, c.folder, problem), c.problem.empty());
  // The settings' name as this system writes it.
  std::string said = c.problem;
  // The table spells the name with '/', but a Windows path prints with a backslash. Messages that
  // do not name the file are compared as they stand.
  if (const auto at = said.find("config/marledit.conf"); at != std::string::npos)
    said.replace(at, std::string_view("config/marledit.conf").size(), kSettings.string());
  EXPECT_EQ(problem, said);
  for (const Planted& want : c.after) {
    SCOPED_TRACE(want.path.string());
    // Asked of the name itself, not of what it leads to, so a settings link that was replaced by a
    // plain file fails here even though its contents would read the same.
    EXPECT_EQ(fs::is_symlink(want.path), want.link);
    EXPECT_EQ(want.link ? fs::read_symlink(want.path).string() : Read(want.path), want.bytes);
  }
  for (const Planted& plant : c.plants) {  // every link planted stays as it was
    if (plant.link) {
      EXPECT_EQ(fs::read_symlink(plant.path), plant.bytes) << plant.path;
    }
  }
  EXPECT_FALSE(fs::exists("made.txt"));  // nothing made through a link
  // Nothing new is left beside the settings or the file a link leads to.
  std::size_t entries = 0;
  // A link to a file, or to nothing, counts as one entry, because is_directory follows it and
  // finds no folder.
  for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
    entries += !entry.is_directory();
  // A remembered folder changes contents but adds no names: LinkPlantedAtTheNewName plants the
  // settings, victim.txt and the link, so three entries must be found afterwards.
  std::size_t planted = c.plants.size();
  const bool settings_planted = std::any_of(c.plants.begin(), c.plants.end(),
                                            [](const Planted& p) { return p.path == kSettings; });
  if (c.problem.empty() && !settings_planted) ++planted;
  EXPECT_EQ(entries, planted);
}

INSTANTIATE_TEST_SUITE_P(Settings, RememberedThrough, ::testing::ValuesIn(kThroughCases),
                         [](const auto& test) { return std::string(test.param.name); });

#ifndef _WIN32
// Settings that their owner alone may read and write must not become readable to others when a new
// file takes their place.
TEST(RememberedThroughPermissions, StayAsTheyWere) {
  testing::TempDir dir;
  Write("marledit.conf", kMine);
  fs::permissions("marledit.conf", fs::perms::owner_read | fs::perms::owner_write);
  std::string problem;
  ASSERT_TRUE(RememberDir(HostFileSystem(), dir.path() / "marledit.conf", kFolder, problem))
      << problem;
  EXPECT_EQ(Read("marledit.conf"), kRemembered);
  // The mask drops the set-id and sticky bits and leaves the nine read, write and execute bits to
  // compare.
  EXPECT_EQ(fs::status("marledit.conf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}
#endif

// The temporary folder holds no game, so EditorMain stops at its report and waits. No key is
// queued: the drop is what ends the wait.
TEST(DropOnTheReport, IsOfferedUnderTheMissingGameAndEndsTheRunForTheNextOne) {
  testing::TempDir dir;
  fs::create_directory("game");
  HeadlessHost host;
  host.started_from_desktop = true;
  host.stdin_console = false;  // a launcher: no terminal to wait at
  host.drop_hint = "Drop vandrel2.exe or its folder on this window.";
  host.drops.push_back("game");
  EXPECT_EQ(testing::Run(host, EditorMain), 53);  // File not found
  const std::string screen = TextScreenContents();
  const std::string last =
      "Hit any key to return to system\nDrop vandrel2.exe or its folder on this window.";
  const auto at = screen.find(last);
  ASSERT_NE(at, std::string::npos) << screen;
  // After the hint nothing but line ends may follow, which makes it the last text on the screen.
  EXPECT_EQ(screen.find_first_not_of('\n', at + last.size()), std::string::npos) << screen;
  EXPECT_FALSE(host.accepting_drops);
  EXPECT_EQ(host.display_restored, 0);  // the window stays for the next run
  EXPECT_EQ(TakeDroppedFolder(), "game");
  // The first call took the folder, so a second finds none.
  EXPECT_EQ(TakeDroppedFolder(), std::nullopt);
}

TEST(DropOnTheReport, IsNotOfferedForOtherReportsOrWithoutDrops) {
  testing::TempDir dir;
  HeadlessHost host;
  host.started_from_desktop = true;
  host.stdin_console = false;    // a launcher: no terminal to wait at
  host.drops.push_back("game");  // a host that says nothing of drops takes none
  // The drop is not taken here, so the key has to end the report.
  host.Key(' ');
  EXPECT_EQ(testing::Run(host, EditorMain), 53);
  EXPECT_EQ(TakeDroppedFolder(), std::nullopt);
  EXPECT_EQ(TextScreenContents().find("Drop"), std::string::npos);
}

struct StartScreenCase {
  const char* name;
  int end_status;   // the start's: 0 goes on after a key
  bool hint_shown;  // the drop hint is the screen's last line
};

void PrintTo(const StartScreenCase& c, std::ostream* os) {
  *os << c.name;
}

class DropOnTheStartMessages : public ::testing::TestWithParam<StartScreenCase> {};

// A drop on the screen of the start's messages is one on the missing-game report: this run
// ends, the window stays, and the next one starts in the folder.
TEST_P(DropOnTheStartMessages, EndsTheRunForTheNextOne) {
  const StartScreenCase& c = GetParam();
  testing::TempDir dir;
  HeadlessHost host;
  host.started_from_desktop = true;
  host.stdin_console = false;
  host.drop_hint = std::string(kDropHint);
  host.drops.push_back("game");
  // Set after ShowStartMessages returns. For the case with end status 0 the status is the same
  // whether the start went on or a drop ended it, so this flag tells the two apart.
  bool edited = false;
  const std::string messages[] = {"marledit: m.conf:1: unknown setting 'colour'"};
  EXPECT_EQ(testing::Run(host,
                         [&] {
                           ShowStartMessages(messages, c.end_status);
                           edited = true;
                         }),
            c.end_status);
  EXPECT_FALSE(edited);
  EXPECT_FALSE(host.accepting_drops);
  EXPECT_EQ(host.display_restored, 0);
  EXPECT_EQ(TakeDroppedFolder(), "game");
  const std::string screen = TextScreenContents();
  EXPECT_NE(screen.find(messages[0]), std::string::npos) << screen;
  const auto hint = screen.find(kDropHint);
  // Compared both ways: the hint must be missing where the case says so, although the drop is
  // taken in both cases.
  EXPECT_EQ(hint != std::string::npos, c.hint_shown) << screen;
  if (c.hint_shown) {
    EXPECT_EQ(screen.find_first_not_of('\n', hint + kDropHint.size()), std::string::npos) << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, DropOnTheStartMessages,
                         ::testing::Values(StartScreenCase{"SettingsMessages", 0, false},
                                           StartScreenCase{"CannotChangeToTheFolder", 2, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// The counterpart of the drop cases: the same messages and the same queued drop, but the key ends
// the wait, ShowStartMessages returns and the run goes on to its normal end.
TEST(DropOnTheStartMessagesRefused, WhereTheWindowTakesNone) {
  testing::TempDir dir;
  HeadlessHost host;
  host.started_from_desktop = true;
  host.stdin_console = false;
  host.drops.push_back("game");  // no drop hint: the host takes no drops
  host.Key(' ');
  const std::string messages[] = {"marledit: m.conf:1: unknown setting 'colour'"};
  bool edited = false;
  EXPECT_EQ(testing::Run(host,
                         [&] {
                           ShowStartMessages(messages, 0);
                           edited = true;
                         }),
            0);
  EXPECT_TRUE(edited);
  EXPECT_EQ(TakeDroppedFolder(), std::nullopt);
}

}  // namespace
}  // namespace marl
