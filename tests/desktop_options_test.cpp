/*
 * Checks how the desktop program's options are settled in layers that write into one
 * DesktopOptions: defaults, then settings text, then the command line, so the order of calls
 * decides which wins. The two sources treat faults differently. ParseCommandLine answers kBadUsage
 * with a single message and the usage line, while ApplySettings adds a message for a bad line to a
 * list and carries on with the next. Tests of paths and settings files work on real files in a
 * temporary folder, and tests that change environment variables put them back before they end.
 */
#include "platform/hosts/desktop/desktop_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/file_system.h"
#include "tests/testing.h"

namespace marl {
namespace {

// One command line without the program's name, which the test puts in front. In kBadUsage rows the
// expected options are not looked at, so those rows simply carry kDefaults.
struct LineCase {
  const char* name;
  std::vector<const char*> args;
  StartAction action;
  DesktopOptions expected;
  // Looked for anywhere in the output, so a fragment is enough. Rows that spell out the program's
  // name and the newline pin the message down to its end.
  const char* error = "";  // part of the message, for a bad command line
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

// Starts from the defaults, so a row states only what its arguments change. The parameter is a
// plain function pointer, which a lambda converts to only if it captures nothing.
DesktopOptions With(void (*change)(DesktopOptions&)) {
  DesktopOptions options;
  change(options);
  return options;
}

// Has to stand above the table that copies it: both are built at start-up, in the order of their
// definitions.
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
    {"Play", {"--play=dosbox -c \"mount c %d\" %f"}, StartAction::kRun, With([](DesktopOptions& o) { o.play = "dosbox -c \"mount c %d\" %f"; })},
    {"PlaySeparate", {"--play", "emu %f"}, StartAction::kRun, With([](DesktopOptions& o) { o.play = "emu %f"; })},
    {"Classic", {"--classic"}, StartAction::kRun, With([](DesktopOptions& o) { o.classic = true; })},
    {"ClassicByPrefix", {"--cl"}, StartAction::kRun, With([](DesktopOptions& o) { o.classic = true; })},
    {"ValueOnClassic", {"--classic=yes"}, StartAction::kBadUsage, kDefaults, "marledit: option '--classic' takes no value\n"},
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
    {"ValueOnSwitch", {"--fullscreen=yes"}, StartAction::kBadUsage, kDefaults, "marledit: option '--fullscreen' takes no value\n"},
    {"ValueOnHelp", {"--help=3"}, StartAction::kBadUsage, kDefaults, "marledit: option '--help' takes no value\n"},
    {"ValueOnVersion", {"--version=1"}, StartAction::kBadUsage, kDefaults, "marledit: option '--version' takes no value\n"},
    {"ValueOnPrefix", {"--vers=1"}, StartAction::kBadUsage, kDefaults, "marledit: option '--version' takes no value\n"},
    {"Ambiguous", {"--d"}, StartAction::kBadUsage, kDefaults, "marledit: option '--d' is ambiguous: --dir, --desktop\n"},
    {"AmbiguousWithValue", {"--d=x"}, StartAction::kBadUsage, kDefaults, "marledit: option '--d' is ambiguous: --dir, --desktop\n"},
    {"PrefixOfOne", {"--fu", "--sc=2", "--asp", "square"}, StartAction::kRun, With([](DesktopOptions& o) { o.fullscreen = true; o.scale = 2; o.aspect = Aspect::kSquare; })},
    {"WholeNameWins", {"--dir=a", "--de"}, StartAction::kRun, With([](DesktopOptions& o) { o.dir = "a"; o.desktop = true; })},
    {"ShortCluster", {"-hh"}, StartAction::kHelp, kDefaults},
    {"ShortClusterUnknown", {"-hx"}, StartAction::kBadUsage, kDefaults, "marledit: unknown option '-x'\n"},
    {"EndOfOptions", {"--", "--help"}, StartAction::kBadUsage, kDefaults, "no folder or file '--help'"},
    {"LoneDash", {"-"}, StartAction::kBadUsage, kDefaults, "no folder or file '-'"},
    {"ValueMayStartWithDash", {"--dir", "-x"}, StartAction::kRun, With([](DesktopOptions& o) { o.dir = "-x"; })},
    {"FirstFaultOnly", {"--scale=0", "--colour"}, StartAction::kBadUsage, kDefaults, "bad --scale '0'"},
    {"MissingPath", {"no/such/vandrel2.exe"}, StartAction::kBadUsage, kDefaults, "no folder or file 'no/such/vandrel2.exe'"},
    {"BadWinsOverHelp", {"--help", "--scale=99"}, StartAction::kBadUsage, kDefaults, "bad --scale"},
};
// clang-format on

class CommandLine : public ::testing::TestWithParam<LineCase> {};

// A long option may be cut to a prefix that fits one name: --st is --strokes, but --s fits --scale
// too and is refused. Of --fullscreen and --window the last one wins. Parsing goes on after
// --help, so a later --scale=99 still makes the line bad, yet with two faults only the first is
// reported. Behind a bare -- even --help is taken as a path and looked up as a folder or file.
TEST_P(CommandLine, GivesActionOptionsAndMessage) {
  const LineCase& c = GetParam();
  std::vector<std::string> storage{"marledit"};
  for (const char* a : c.args) storage.emplace_back(a);
  std::vector<char*> argv;
  // The pointers are taken only once storage is complete: a vector that grows moves its strings,
  // which would leave earlier pointers dangling.
  for (auto& s : storage) argv.push_back(s.data());
  // The list ends in a null as main's does. The count passed to the parser is the size of storage,
  // which leaves the null out.
  argv.push_back(nullptr);
  DesktopOptions options;
  std::string errors;
  EXPECT_EQ(ParseCommandLine(static_cast<int>(storage.size()), argv.data(), options, errors),
            c.action);
  if (c.action == StartAction::kBadUsage) {
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    EXPECT_TRUE(errors.ends_with(kUsage)) << errors;
    // One message, then the usage line.
    EXPECT_EQ(errors.find('\n'), errors.size() - kUsage.size() - 1) << errors;
    return;
  }
  EXPECT_EQ(errors, "");
  // The fields are compared one by one, so a new option goes unchecked until it gets a line here.
  // open_copy is compared in the GamePath test instead.
  EXPECT_EQ(options.dir, c.expected.dir);
  EXPECT_EQ(options.fullscreen, c.expected.fullscreen);
  EXPECT_EQ(options.scale, c.expected.scale);
  EXPECT_EQ(options.aspect, c.expected.aspect);
  EXPECT_EQ(options.desktop, c.expected.desktop);
  EXPECT_EQ(options.joined_strokes, c.expected.joined_strokes);
  EXPECT_EQ(options.play, c.expected.play);
  EXPECT_EQ(options.classic, c.expected.classic);
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, ::testing::ValuesIn(kLineCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A game's folder named on the command line, in a folder of its own:
//   game/VANDREL2.EXE, game/other.exe, game/sub/, game/pipe (a FIFO where there are any),
//   elsewhere/mod1.exe
struct PathCase {
  const char* name;
  std::vector<std::string> args;
  const char* settings_dir;  // what the settings file said, or null
  bool good;
  std::string dir_or_error;  // the folder taken, or part of the message
  // Name of the copy to open, without its folder. It stays empty when a folder or the game's own
  // file is named.
  std::string open_copy = {};
};

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.name;
}

class GamePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(GamePath, NamesTheFolderOrIsABadCommandLine) {
  const PathCase& c = GetParam();
  testing::TempDir dir;
  std::filesystem::create_directories("game/sub");
  // Three bytes are enough, as the parser goes by names and not by contents. The capitals matter:
  // this file has to count as the vandrel2.exe that the error text speaks of.
  testing::WriteBytes("game/VANDREL2.EXE", {1, 2, 3});
  testing::WriteBytes("game/other.exe", {1, 2, 3});
  std::filesystem::create_directories("elsewhere");
  testing::WriteBytes("elsewhere/mod1.exe", {1, 2, 3});
  // Made for this one row only, so the other rows still run where a FIFO cannot be created.
  if (c.args[0] == "game/pipe") {
#ifdef _WIN32
    GTEST_SKIP() << "no FIFOs on Windows";
#else
    MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsSpecialFiles);
    ASSERT_EQ(mkfifo("game/pipe", 0600), 0);
#endif
  }
  std::vector<std::string> storage{"marledit"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  DesktopOptions options;
  // Stands for a folder already taken from the settings file. A path argument replaces it without
  // complaint, whereas --dir next to a path is an error, so the parser has to tell the two origins
  // apart.
  if (c.settings_dir) options.dir = c.settings_dir;
  std::string errors;
  const StartAction action =
      ParseCommandLine(static_cast<int>(storage.size()), argv.data(), options, errors);
  if (c.good) {
    EXPECT_EQ(action, StartAction::kRun) << errors;
    // For a file, the folder is its parent: game/other.exe gives the folder game and the copy
    // other.exe, while game/VANDREL2.EXE gives game and no copy.
    EXPECT_EQ(options.dir, c.dir_or_error);
    EXPECT_EQ(options.open_copy, c.open_copy);
  } else {
    EXPECT_EQ(action, StartAction::kBadUsage);
    EXPECT_NE(errors.find(c.dir_or_error), std::string::npos) << errors;
    EXPECT_TRUE(errors.ends_with(kUsage)) << errors;
  }
}

// A file is accepted only beside the game: elsewhere/mod1.exe exists and still fails, because its
// folder has no vandrel2.exe. A folder is not held to that, as the empty game/sub is taken.
INSTANTIATE_TEST_SUITE_P(
    Paths, GamePath,
    ::testing::Values(
        PathCase{"Folder", {"game"}, nullptr, true, "game"},
        PathCase{"GameFileInCapitals", {"game/VANDREL2.EXE"}, nullptr, true, "game"},
        PathCase{"FolderWinsOverSettings", {"game/sub"}, "/elsewhere", true, "game/sub"},
        PathCase{
            "FolderAfterAnOption", {"--aspect=square", "game", "--window"}, nullptr, true, "game"},
        PathCase{"CopyBesideTheGame", {"game/other.exe"}, nullptr, true, "game", "other.exe"},
        PathCase{
            "CopyWinsOverSettings", {"game/other.exe"}, "/elsewhere", true, "game", "other.exe"},
        PathCase{"CopyWithoutTheGame",
                 {"elsewhere/mod1.exe"},
                 nullptr,
                 false,
                 "'elsewhere/mod1.exe' is not a copy of the game: no vandrel2.exe in its folder"},
        PathCase{"NotARegularFile",
                 {"game/pipe"},
                 nullptr,
                 false,
                 "'game/pipe' is neither a folder nor a regular file"},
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

// The tilde is expanded when it stands alone or before a slash. In ~bob/x it belongs to another
// user's name and in /a/~/b it is not at the start, so both come back unchanged.
TEST_P(HomeFolder, TildeAtTheStartIsTheHome) {
  // Copied into a string, because the pointer from getenv may no longer hold the old value once
  // setenv has run.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
#ifdef _WIN32
  GTEST_SKIP() << "the home folder on Windows is USERPROFILE, set by the system";
#endif
  setenv("HOME", "/home/ann", 1);
  // EXPECT and not ASSERT, so that a failure still reaches the next line; otherwise later tests in
  // this process would run with the invented home.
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
  // Both sources expand the tilde. They write to the same options in turn, so the folder is
  // /home/ann/x after this call and /home/ann/y after the command line.
  ApplySettings("dir = ~/x\n", "marledit.conf", options, problems);
  EXPECT_EQ(options.dir, "/home/ann/x");
  // The parser takes pointers to non-const characters, so the arguments live in strings of their
  // own for as long as argv is used.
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
  // Brings together the forms that are tolerated: a comment, an empty line, blanks around key and
  // value, an equals sign without blanks, and a carriage return before the newline. The play
  // command loses its two trailing blanks but keeps the quotes and the blanks inside it.
  ApplySettings(
      "# mine\n\n dir = /games/vandrel \nfullscreen=yes\r\nscale = 3\naspect = square\n"
      "strokes = joined\nplay = emu -fullscreen \"%f\"  \nclassic = yes\n",
      "marledit.conf", options, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(options.play, "emu -fullscreen \"%f\"");
  EXPECT_TRUE(options.classic);
  EXPECT_EQ(options.dir, "/games/vandrel");
  EXPECT_TRUE(options.fullscreen);
  EXPECT_EQ(options.scale, 3);
  EXPECT_EQ(options.aspect, Aspect::kSquare);
  EXPECT_TRUE(options.joined_strokes);
  ApplySettings("strokes = points\nstrokes = lines\nclassic = no\nclassic = on\n", "marledit.conf",
                options, problems);
  EXPECT_FALSE(options.joined_strokes);
  EXPECT_FALSE(options.classic);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "marledit.conf:2: strokes is joined or points, not 'lines'");
  EXPECT_EQ(problems[1], "marledit.conf:4: classic is yes or no, not 'on'");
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

struct QuoteCase {
  const char* name;
  std::string text;
  std::string shown;
};

void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << c.name;
}

// The limit of 80 counts bytes of the input, not of the output. With 79 letters and a two-byte
// character, the cut leaves the first byte alone, which then shows as \xc3. Valid UTF-8 is kept;
// truncated, overlong and surrogate sequences are escaped byte by byte, as control characters are.
// The Nul row passes its length, 3, because a string built from the bare literal would stop at the
// zero byte.
const QuoteCase kQuoteCases[] = {
    {"Plain", "red", "'red'"},
    {"Empty", "", "''"},
    {"Controls", std::string("a\x01\tb\x7f", 5), "'a\\x01\\x09b\\x7f'"},
    {"Nul", std::string("a\0b", 3), "'a\\x00b'"},
    {"Utf8Kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x97\xba",
     "'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x97\xba'"},
    {"Latin1Byte", "caf\xe9", "'caf\\xe9'"},
    {"TruncatedSequence", "\xe2\x82", "'\\xe2\\x82'"},
    {"Overlong", "\xc0\xaf", "'\\xc0\\xaf'"},
    {"Surrogate", "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
    {"Eighty", std::string(80, 'x'), "'" + std::string(80, 'x') + "'"},
    {"EightyOne", std::string(81, 'x'), "'" + std::string(80, 'x') + "'..."},
    {"CutInsideSequence", std::string(79, 'x') + "\xc3\xa9",
     "'" + std::string(79, 'x') + "\\xc3'..."},
};

class Quote : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(Quote, ShowsTextOnOneLine) {
  EXPECT_EQ(QuoteForMessage(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Settings, Quote, ::testing::ValuesIn(kQuoteCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Settings, BadLineIsQuotedAsRead) {
  DesktopOptions options;
  std::vector<std::string> problems;
  ApplySettings("\xef\xbb\xbfscale = 4\nwords \x1b[31m and " + std::string(100, 'z') + "\n",
                "f.conf", options, problems);
  EXPECT_EQ(options.scale, 4);  // the byte-order mark is no part of the first line
  ASSERT_EQ(problems.size(), 1u);
  // The quote is cut at 80 input bytes: "words " has 6, the escape byte is 1, "[31m" has 4 and "
  // and " has 5. That makes 16 and leaves room for 64 of the hundred z. The escape byte counts
  // once although four characters show it.
  EXPECT_EQ(problems[0], "f.conf:2: not a 'key = value' line: 'words \\x1b[31m and " +
                             std::string(64, 'z') + "'...");
}

TEST(Settings, CommandLineWins) {
  testing::TempDir dir;
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before it is read below.
  std::ofstream(dir.path() / "m.conf") << "fullscreen = yes\nscale = 3\naspect = square\n";
  DesktopOptions options;
  std::vector<std::string> problems;
  // The file has to come before the command line: each writes over what it finds in options, so
  // the reverse order would let the file win.
  ReadSettingsFile(HostFileSystem(), dir.path() / "m.conf", options, problems);
  std::string a0 = "marledit", a1 = "--window", a2 = "--scale=2";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  std::string errors;
  ASSERT_EQ(ParseCommandLine(3, argv, options, errors), StartAction::kRun);
  // The file had set this to yes, so --window has to switch it off actively and not merely leave
  // the default alone.
  EXPECT_FALSE(options.fullscreen);
  EXPECT_EQ(options.scale, 2);
  EXPECT_EQ(options.aspect, Aspect::kSquare);  // from the file, not given on the line
}

TEST(Settings, MissingFileChangesNothing) {
  testing::TempDir dir;
  DesktopOptions options;
  std::vector<std::string> problems;
  ReadSettingsFile(HostFileSystem(), dir.path() / "none.conf", options, problems);
  EXPECT_TRUE(problems.empty());
  // Zero is what the scale holds when nothing has set it. It cannot be mistaken for a user's
  // choice, since --scale=0 is refused.
  EXPECT_EQ(options.scale, 0);
}

struct OddFileCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;  // puts it at the path
  const char* problem;                                     // what the one message says; empty: read
};

void PrintTo(const OddFileCase& c, std::ostream* os) {
  *os << c.name;
}

// Pads with #, so what follows the setting is one long comment line and the text stays valid at
// the sizes used. The size must be at least 10, the length of the first line, or resize would cut
// into the setting.
void WriteSized(const std::filesystem::path& path, std::size_t size) {
  std::string text = "scale = 3\n";
  text.resize(size, '#');
  // Binary mode keeps the newline at one byte on Windows as well. As two bytes it would push the
  // file that should just fit over the limit.
  std::ofstream(path, std::ios::binary) << text;
}

// The limit itself is still allowed: a file of kMaxSettingsBytes is read, and with one byte more
// it is skipped whole although its first line is good. Reading a FIFO without a writer would wait,
// and /dev/zero has no end, so the kind of file has to be settled before its contents are read.
const OddFileCase kOddFiles[] = {
    {"AtTheLimit", [](const auto& p) { WriteSized(p, kMaxSettingsBytes); }, ""},
    {"OverTheLimit", [](const auto& p) { WriteSized(p, kMaxSettingsBytes + 1); },
     "larger than 64 KiB"},
    {"HundredMegabytes",
     [](const auto& p) {
       std::ofstream(p) << "scale = 3\n";
       // Grows the closed file to 100 * 2^20 = 104,857,600 bytes without the test having to write
       // them.
       std::filesystem::resize_file(p, 100u << 20);
     },
     "larger than 64 KiB"},
    {"Folder", [](const auto& p) { std::filesystem::create_directory(p); }, "not a regular file"},
#ifndef _WIN32
    {"Fifo", [](const auto& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
    {"DevZero", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
     "not a regular file"},
    {"Unreadable",
     [](const auto& p) {
       std::ofstream(p) << "scale = 3\n";
       // Comes after the writing, because an ordinary user could not open the file for writing
       // once its permissions are gone.
       std::filesystem::permissions(p, std::filesystem::perms::none);
     },
     "cannot be read"},
#endif
};

class OddSettingsFile : public ::testing::TestWithParam<OddFileCase> {};

// Whatever is in its place, the file is read at once or skipped with one message.
TEST_P(OddSettingsFile, IsReadOrSkippedWithOneMessage) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsSpecialFiles);
  const OddFileCase& c = GetParam();
  testing::TempDir dir;
  const auto path = dir.path() / "marledit.conf";
  c.make(path);
#ifndef _WIN32
  // Some users, root among them, can read a file whatever its permissions. The row then has
  // nothing to show and is skipped; the question can only be put once the file exists.
  if (std::string_view(c.name) == "Unreadable" && access(path.c_str(), R_OK) == 0)
    GTEST_SKIP() << "permissions do not hold back this user";
#endif
  DesktopOptions options;
  std::vector<std::string> problems;
  ReadSettingsFile(HostFileSystem(), path, options, problems);
  if (*c.problem == '\0') {
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(options.scale, 3);
    return;
  }
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], path.string() + ": " + c.problem + "; the defaults apply");
  // The files made by OverTheLimit, HundredMegabytes and Unreadable begin with scale = 3, so a
  // zero here shows that a skipped file was not applied in part.
  EXPECT_EQ(options.scale, 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, OddSettingsFile, ::testing::ValuesIn(kOddFiles),
                         [](const auto& test) { return std::string(test.param.name); });

// The variable that gives the settings' place when XDG_CONFIG_HOME does not, with a value.
#ifdef _WIN32
constexpr const char* kHomeVariable = "APPDATA";
constexpr const char* kHome = "C:\\Users\\u\\AppData\\Roaming";
// The drive letter is needed for Windows to count the path as absolute; a relative value in this
// variable is ignored.
constexpr const char* kXdg = "C:\\xdg";
const std::filesystem::path kFromHome = std::filesystem::path(kHome) / "marledit" / "marledit.conf";
#else
constexpr const char* kHomeVariable = "HOME";
constexpr const char* kHome = "/home/u";
constexpr const char* kXdg = "/xdg";
// Below HOME the folder .config comes in between, whereas the Windows path goes straight from
// APPDATA to the program's folder.
const std::filesystem::path kFromHome = "/home/u/.config/marledit/marledit.conf";
#endif

TEST(Settings, PathFollowsXdgConfigHomeThenHome) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv(kHomeVariable);
  // The values are copied before the variables change. From then on the pointers serve only to
  // tell a variable that was unset from one that was set but empty, so the end of the test can
  // restore either state.
  const std::string config = saved_config ? saved_config : "";
  const std::string home = saved_home ? saved_home : "";
  setenv("XDG_CONFIG_HOME", kXdg, 1);
  setenv(kHomeVariable, kHome, 1);
  // Both variables are set at this point, so the result shows which of them takes precedence.
  EXPECT_EQ(SettingsPath(), std::filesystem::path(kXdg) / "marledit" / "marledit.conf");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsPath(), kFromHome);
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(SettingsPath(), kFromHome);
  if (saved_config)
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  if (saved_home)
    setenv(kHomeVariable, home.c_str(), 1);
  else
    unsetenv(kHomeVariable);
}

TEST(Settings, HintNamesTheOptionTheFileAndTheSample) {
  const std::string hint = StartHint();
  EXPECT_NE(hint.find("--dir=PATH"), std::string::npos) << hint;
  // The path is worked out afresh in the current environment, so the check holds wherever the
  // user's settings are kept.
  EXPECT_NE(hint.find(SettingsPath().string()), std::string::npos) << hint;
  EXPECT_NE(hint.find("No game at hand? marledit-sample makes a sample landscape."),
            std::string::npos)
      << hint;
}

}  // namespace
}  // namespace marl
