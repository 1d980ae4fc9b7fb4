#include "platform/hosts/desktop/desktop_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    {"Argument", {"vandrel2.exe"}, StartAction::kBadUsage, kDefaults, "unexpected argument 'vandrel2.exe'"},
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
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Settings, EveryKeyAndComments) {
  DesktopOptions options;
  std::vector<std::string> problems;
  ApplySettings("# mine\n\n dir = /games/vandrel \nfullscreen=yes\r\nscale = 3\naspect = square\n",
                "marledit.conf", options, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(options.dir, "/games/vandrel");
  EXPECT_TRUE(options.fullscreen);
  EXPECT_EQ(options.scale, 3);
  EXPECT_EQ(options.aspect, Aspect::kSquare);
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
