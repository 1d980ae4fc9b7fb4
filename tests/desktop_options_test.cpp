#include "platform/hosts/desktop/desktop_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "tests/testing.h"

namespace marl {
namespace {

struct LineCase {
  const char* name;
  std::vector<const char*> args;
  StartAction action;
  DesktopOptions expected;
  const char* error = "";  // part of the message, for a bad command line
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

DesktopOptions With(void (*change)(DesktopOptions&)) {
  DesktopOptions options;
  change(options);
  return options;
}

const DesktopOptions kDefaults;

// clang-format off
const LineCase kLineCases[] = {
    {"Nothing", {}, StartAction::kRun, kDefaults},
    {"Dir", {"--dir=/tmp/game"}, StartAction::kRun, With([](DesktopOptions& o) { o.dir = "/tmp/game"; })},
    {"DirSeparate", {"--dir", "x y"}, StartAction::kRun, With([](DesktopOptions& o) { o.dir = "x y"; })},
    {"Fullscreen", {"--fullscreen"}, StartAction::kRun, With([](DesktopOptions& o) { o.fullscreen = true; })},
    {"WindowLastWins", {"--fullscreen", "--window"}, StartAction::kRun, kDefaults},
    {"FullscreenLastWins", {"--window", "--fullscreen"}, StartAction::kRun, With([](DesktopOptions& o) { o.fullscreen = true; })},
    {"ScaleOne", {"--scale=1"}, StartAction::kRun, With([](DesktopOptions& o) { o.scale = 1; })},
    {"ScaleSixteen", {"--scale=16"}, StartAction::kRun, With([](DesktopOptions& o) { o.scale = 16; })},
    {"AspectSquare", {"--aspect=square"}, StartAction::kRun, With([](DesktopOptions& o) { o.aspect = Aspect::kSquare; })},
    {"AspectFourThree", {"--aspect=square", "--aspect=4:3"}, StartAction::kRun, kDefaults},
    {"Desktop", {"--desktop"}, StartAction::kRun, With([](DesktopOptions& o) { o.desktop = true; })},
    {"StrokesJoined", {"--strokes=joined"}, StartAction::kRun, With([](DesktopOptions& o) { o.joined_strokes = true; })},
    {"StrokesPointsLastWins", {"--strokes=joined", "--strokes=points"}, StartAction::kRun, kDefaults},
    {"StrokesOther", {"--strokes=lines"}, StartAction::kBadUsage, kDefaults, "bad --strokes 'lines' (joined or points)"},
    {"PrefixOfScaleAndStrokes", {"--s=2"}, StartAction::kBadUsage, kDefaults, "--s"},
    {"PrefixOfStrokesAlone", {"--st=joined"}, StartAction::kRun, With([](DesktopOptions& o) { o.joined_strokes = true; })},
    {"Help", {"--help"}, StartAction::kHelp, kDefaults},
    {"ShortHelp", {"-h"}, StartAction::kHelp, kDefaults},
    {"Version", {"--version"}, StartAction::kVersion, kDefaults},
    {"ScaleZero", {"--scale=0"}, StartAction::kBadUsage, kDefaults, "bad --scale '0'"},
    {"ScaleSeventeen", {"--scale=17"}, StartAction::kBadUsage, kDefaults, "bad --scale '17'"},
    {"ScaleNotNumber", {"--scale=2x"}, StartAction::kBadUsage, kDefaults, "bad --scale '2x'"},
    {"ScaleEmpty", {"--scale="}, StartAction::kBadUsage, kDefaults, "bad --scale ''"},
    {"ScaleMissing", {"--scale"}, StartAction::kBadUsage, kDefaults, "'--scale' needs a value"},
    {"AspectOther", {"--aspect=16:9"}, StartAction::kBadUsage, kDefaults, "bad --aspect '16:9'"},
    {"DirEmpty", {"--dir="}, StartAction::kBadUsage, kDefaults, "--dir needs a folder"},
    {"UnknownLong", {"--colour"}, StartAction::kBadUsage, kDefaults, "unknown option '--colour'"},
    {"UnknownShort", {"-x"}, StartAction::kBadUsage, kDefaults, "unknown option '-x'"},
    {"ValueOnSwitch", {"--fullscreen=yes"}, StartAction::kBadUsage, kDefaults, "unknown option '--fullscreen=yes'"},
    {"MissingPath", {"no/such/vandrel2.exe"}, StartAction::kBadUsage, kDefaults, "no folder or file 'no/such/vandrel2.exe'"},
    {"BadWinsOverHelp", {"--help", "--scale=99"}, StartAction::kBadUsage, kDefaults, "bad --scale"},
};
// clang-format on

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, GivesActionOptionsAndMessage) {
  const LineCase& c = GetParam();
  std::vector<std::string> storage{"marledit"};
  for (const char* a : c.args) storage.emplace_back(a);
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  DesktopOptions options;
  std::string errors;
  EXPECT_EQ(ParseCommandLine(static_cast<int>(storage.size()), argv.data(), options, errors),
            c.action);
  if (c.action == StartAction::kBadUsage) {
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    EXPECT_TRUE(errors.ends_with(kUsage)) << errors;
    return;
  }
  EXPECT_EQ(errors, "");
  EXPECT_EQ(options.dir, c.expected.dir);
  EXPECT_EQ(options.fullscreen, c.expected.fullscreen);
  EXPECT_EQ(options.scale, c.expected.scale);
  EXPECT_EQ(options.aspect, c.expected.aspect);
  EXPECT_EQ(options.desktop, c.expected.desktop);
  EXPECT_EQ(options.joined_strokes, c.expected.joined_strokes);
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A game's folder named on the command line, in a folder of its own:
//   game/VANDREL2.EXE, game/other.exe, game/sub/
struct PathCase {
  const char* name;
  std::vector<std::string> args;
  const char* settings_dir;  // what the settings file said, or null
  bool good;
  std::string dir_or_error;  // the folder taken, or part of the message
};

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.name;
}

class GamePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(GamePath, NamesTheFolderOrIsABadCommandLine) {
  const PathCase& c = GetParam();
  testing::TempDir dir;
  std::filesystem::create_directories("game/sub");
  testing::WriteBytes("game/VANDREL2.EXE", {1, 2, 3});
  testing::WriteBytes("game/other.exe", {1, 2, 3});
  std::vector<std::string> storage{"marledit"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  DesktopOptions options;
  if (c.settings_dir) options.dir = c.settings_dir;
  std::string errors;
  const StartAction action =
      ParseCommandLine(static_cast<int>(storage.size()), argv.data(), options, errors);
  if (c.good) {
    EXPECT_EQ(action, StartAction::kRun) << errors;
    EXPECT_EQ(options.dir, c.dir_or_error);
  } else {
    EXPECT_EQ(action, StartAction::kBadUsage);
    EXPECT_NE(errors.find(c.dir_or_error), std::string::npos) << errors;
    EXPECT_TRUE(errors.ends_with(kUsage)) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GamePath,
    ::testing::Values(
        PathCase{"Folder", {"game"}, nullptr, true, "game"},
        PathCase{"GameFileInCapitals", {"game/VANDREL2.EXE"}, nullptr, true, "game"},
        PathCase{"FolderWinsOverSettings", {"game/sub"}, "/elsewhere", true, "game/sub"},
        PathCase{
            "FolderAfterAnOption", {"--aspect=square", "game", "--window"}, nullptr, true, "game"},
        PathCase{"OtherFile",
                 {"game/other.exe"},
                 nullptr,
                 false,
                 "'game/other.exe' is neither a folder nor vandrel2.exe"},
        PathCase{"Missing", {"game/nothing"}, nullptr, false, "no folder or file 'game/nothing'"},
        PathCase{"Two",
                 {"game", "game/sub"},
                 nullptr,
                 false,
                 "one folder or game file, not 'game' and 'game/sub'"},
        PathCase{"WithDir",
                 {"--dir=game", "game/sub"},
                 nullptr,
                 false,
                 "'game/sub' and --dir both name the folder"}),
    [](const auto& test) { return std::string(test.param.name); });

struct HomeCase {
  const char* name;
  const char* dir;
  std::string expanded;
};

void PrintTo(const HomeCase& c, std::ostream* os) {
  *os << c.name;
}

class HomeFolder : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeFolder, TildeAtTheStartIsTheHome) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
#ifdef _WIN32
  GTEST_SKIP() << "the home folder on Windows is USERPROFILE, set by the system";
#endif
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(ExpandHome(GetParam().dir), GetParam().expanded);
  setenv("HOME", home.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(Dirs, HomeFolder,
                         ::testing::Values(HomeCase{"Alone", "~", "/home/ann"},
                                           HomeCase{"Slash", "~/games/v", "/home/ann/games/v"},
                                           HomeCase{"OtherUser", "~bob/x", "~bob/x"},
                                           HomeCase{"Inside", "/a/~/b", "/a/~/b"},
                                           HomeCase{"Absolute", "/games", "/games"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Settings, DirWithTildeAndDirOptionWithTilde) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
#ifdef _WIN32
  GTEST_SKIP() << "the home folder on Windows is USERPROFILE, set by the system";
#endif
  setenv("HOME", "/home/ann", 1);
  DesktopOptions options;
  std::vector<std::string> problems;
  ApplySettings("dir = ~/x\n", "marledit.conf", options, problems);
  EXPECT_EQ(options.dir, "/home/ann/x");
  std::string storage[] = {"marledit", "--dir=~/y"};
  char* argv[] = {storage[0].data(), storage[1].data(), nullptr};
  std::string errors;
  EXPECT_EQ(ParseCommandLine(2, argv, options, errors), StartAction::kRun) << errors;
  EXPECT_EQ(options.dir, "/home/ann/y");
  setenv("HOME", home.c_str(), 1);
}

TEST(Settings, EveryKeyAndComments) {
  DesktopOptions options;
  std::vector<std::string> problems;
  ApplySettings(
      "# mine\n\n dir = /games/vandrel \nfullscreen=yes\r\nscale = 3\naspect = square\n"
      "strokes = joined\n",
      "marledit.conf", options, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(options.dir, "/games/vandrel");
  EXPECT_TRUE(options.fullscreen);
  EXPECT_EQ(options.scale, 3);
  EXPECT_EQ(options.aspect, Aspect::kSquare);
  EXPECT_TRUE(options.joined_strokes);
  ApplySettings("strokes = points\nstrokes = lines\n", "marledit.conf", options, problems);
  EXPECT_FALSE(options.joined_strokes);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "marledit.conf:2: strokes is joined or points, not 'lines'");
}

TEST(Settings, BadLinesAreNamedByNumberAndIgnored) {
  DesktopOptions options;
  std::vector<std::string> problems;
  ApplySettings("scale = 2\nscale = 40\ncolour = red\nfullscreen = maybe\njust words\nscale=5",
                "f.conf", options, problems);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_TRUE(problems[0].starts_with("f.conf:2: scale")) << problems[0];
  EXPECT_TRUE(problems[1].starts_with("f.conf:3: unknown setting 'colour'")) << problems[1];
  EXPECT_TRUE(problems[2].starts_with("f.conf:4: fullscreen")) << problems[2];
  EXPECT_TRUE(problems[3].starts_with("f.conf:5: ")) << problems[3];
  EXPECT_EQ(options.scale, 5);
  EXPECT_FALSE(options.fullscreen);
}

TEST(Settings, CommandLineWins) {
  testing::TempDir dir;
  std::ofstream(dir.path() / "m.conf") << "fullscreen = yes\nscale = 3\naspect = square\n";
  DesktopOptions options;
  std::vector<std::string> problems;
  ReadSettingsFile(dir.path() / "m.conf", options, problems);
  std::string a0 = "marledit", a1 = "--window", a2 = "--scale=2";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  std::string errors;
  ASSERT_EQ(ParseCommandLine(3, argv, options, errors), StartAction::kRun);
  EXPECT_FALSE(options.fullscreen);
  EXPECT_EQ(options.scale, 2);
  EXPECT_EQ(options.aspect, Aspect::kSquare);  // from the file, not given on the line
}

TEST(Settings, MissingFileChangesNothing) {
  testing::TempDir dir;
  DesktopOptions options;
  std::vector<std::string> problems;
  ReadSettingsFile(dir.path() / "none.conf", options, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(options.scale, 0);
}

TEST(Settings, PathFollowsXdgConfigHomeThenHome) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::string config = saved_config ? saved_config : "";
  const std::string home = saved_home ? saved_home : "";
  setenv("XDG_CONFIG_HOME", "/xdg", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(SettingsPath(), "/xdg/marledit/marledit.conf");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsPath(), "/home/u/.config/marledit/marledit.conf");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(SettingsPath(), "/home/u/.config/marledit/marledit.conf");
  if (saved_config)
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  if (saved_home)
    setenv("HOME", home.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST(Settings, HintNamesTheOptionTheFileAndTheSample) {
  const std::string hint = StartHint();
  EXPECT_NE(hint.find("--dir=PATH"), std::string::npos) << hint;
  EXPECT_NE(hint.find(SettingsPath().string()), std::string::npos) << hint;
  EXPECT_NE(hint.find("No game at hand? marledit-sample makes a sample landscape."),
            std::string::npos)
      << hint;
}

}  // namespace
}  // namespace marl
