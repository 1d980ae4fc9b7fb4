/*
 * Follows a game folder dropped on the window, and the settings line that remembers a folder.
 * RememberDir rewrites the settings file on disk, and these tests compare the whole file
 * afterwards. The drop tests run EditorMain on a headless host in a folder without a game, so that
 * it ends in the missing-file report, where a drop can be offered. The folder that was dropped
 * outlives the run and is fetched with TakeDroppedFolder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "editor/main_loop.h"
#include "platform/hosts/desktop/desktop_options.h"
#include "platform/program_end.h"
#include "platform/text_screen.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

namespace fs = std::filesystem;

// Binary, so that carriage returns reach the comparison unchanged. A missing file reads as an
// empty string.
std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The settings file before and after the folder "/games/v 2" is remembered.
struct RememberCase {
  const char* name;
  const char* before;  // null: no file
  std::string after;
};

void PrintTo(const RememberCase& c, std::ostream* os) {
  *os << c.name;
}

class RememberedDir : public ::testing::TestWithParam<RememberCase> {};

TEST_P(RememberedDir, ReplacesTheLastDirLineOrAppendsOne) {
  const RememberCase& c = GetParam();
  testing::TempDir dir;
  // Two folders deep, and made just for rows that have a file. With a null before, RememberDir has
  // to create them itself.
  const fs::path settings = dir.path() / "config" / "marledit" / "marledit.conf";
  if (c.before) {
    fs::create_directories(settings.parent_path());
    Write(settings, c.before);
  }
  std::string problem;
  EXPECT_TRUE(RememberDir(settings, "/games/v 2", problem)) << problem;
  EXPECT_EQ(Read(settings), c.after);
  // No file with the .new ending may be left beside the settings.
  EXPECT_FALSE(fs::exists(settings.string() + ".new"));
}

// The last dir line is the one replaced, and a commented one does not count. The new line keeps
// the old line's ending, be it \r\n or none, but not its blanks. An appended line first ends an
// unfinished one.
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

// A refusal must leave the file as it was, because rewriting one that was not fully read would
// lose settings.
TEST(RememberedDirRefused, WhenTheFileIsNoFileOrTooLarge) {
  testing::TempDir dir;
  std::string problem;
  fs::create_directory("folder.conf");
  EXPECT_FALSE(RememberDir(dir.path() / "folder.conf", "/games", problem));
  EXPECT_NE(problem.find("is not a file"), std::string::npos) << problem;
  // 65537 bytes, one more than 64 KiB.
  const std::string large(64 * 1024 + 1, '#');
  Write("large.conf", large);
  EXPECT_FALSE(RememberDir(dir.path() / "large.conf", "/games", problem));
  EXPECT_NE(problem.find("over 64 KiB"), std::string::npos) << problem;
  EXPECT_EQ(Read("large.conf"), large);
  EXPECT_FALSE(fs::exists("large.conf.new"));
}

// The drop is queued before the run starts, so the report finds it as soon as it waits and no key
// is needed.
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
  // Nothing but newlines may follow the hint, so it is the last thing on the screen.
  EXPECT_EQ(screen.find_first_not_of('\n', at + last.size()), std::string::npos) << screen;
  EXPECT_FALSE(host.accepting_drops);
  EXPECT_EQ(host.display_restored, 0);  // the window stays for the next run
  EXPECT_EQ(TakeDroppedFolder(), "game");
  // Taking the folder also clears it, so one drop cannot start two runs.
  EXPECT_EQ(TakeDroppedFolder(), std::nullopt);
}

TEST(DropOnTheReport, IsNotOfferedForOtherReportsOrWithoutDrops) {
  testing::TempDir dir;
  HeadlessHost host;
  host.started_from_desktop = true;
  host.stdin_console = false;    // a launcher: no terminal to wait at
  host.drops.push_back("game");  // a host that says nothing of drops takes none
  // Ends the wait at the report, since the queued drop is not going to.
  host.Key(' ');
  EXPECT_EQ(testing::Run(host, EditorMain), 53);
  EXPECT_EQ(TakeDroppedFolder(), std::nullopt);
  EXPECT_EQ(TextScreenContents().find("Drop"), std::string::npos);
}

}  // namespace
}  // namespace marl
