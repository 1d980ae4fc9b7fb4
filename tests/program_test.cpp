/*
 * Runs small program bodies on a scripted host and checks how they end: the exit status, the error
 * report and where it waits for a key, and whether the display is given back. Other tests cover
 * what a key poll returns, ends caused by signals, and the messages shown at the start. Each test
 * sets the host's flags and queues its keys before testing::Run, then reads what the host
 * recorded. A queued key that is still there afterwards, seen through ScriptDone, is the sign that
 * nothing waited for it.
 */
#include "platform/program.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "platform/text_screen.h"
#include "tests/testing.h"

namespace marl {
namespace {

// A named function gives the error one fixed call site, which the location test needs in order to
// raise it twice from the same place.
void FailWithFileNotFound() {
  RaiseError(kFileNotFound);
}

TEST(FatalErrorReport, ExactBytesWhenRedirected) {
  // The counter is read as two bits, 1 for the input and 2 for the output: the runs redirect the
  // input alone, the output alone, then both.
  for (int redirected = 1; redirected <= 3; ++redirected) {
    HeadlessHost host;
    host.stdin_redirected = redirected & 1;
    host.stdout_redirected = redirected & 2;
    host.Key('x');
    const int status = testing::Run(host, FailWithFileNotFound);
    EXPECT_EQ(status, kFileNotFound);
    EXPECT_TRUE(std::regex_match(
        host.stdout_text,
        std::regex("\r\nFile not found in module MARLEDIT at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
        << host.stdout_text;
    EXPECT_FALSE(host.ScriptDone()) << "no key is awaited";
  }
}

TEST(FatalErrorReport, WaitsForAKeyWhenNothingIsRedirected) {
  HeadlessHost host;
  host.Key('a').Key('b');
  const int status = testing::Run(host, [] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    RaiseError(kDiskFull);
  });
  EXPECT_EQ(status, kDiskFull);
  EXPECT_TRUE(std::regex_match(
      host.stdout_text,
      std::regex("\r\nDisk full in module MARLEDIT at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                 "\r\nHit any key to return to system\r\n")))
      << host.stdout_text;
  EXPECT_TRUE(host.ScriptDone());  // keys typed ahead were discarded, then one awaited
  EXPECT_EQ(host.display_restored, 1);
  // The report was written over the graphics.
  bool text_on_screen = false;
  // The test does not fix the row of the report, so every row of page 0 is searched for one that
  // begins with it.
  for (int row = 1; row <= 25; ++row)
    if (testing::RowText(0, row).rfind("Disk full in module MARLEDIT", 0) == 0)
      text_on_screen = true;
  EXPECT_TRUE(text_on_screen);
}

TEST(FatalErrorReport, LocationNamesTheCallSiteTheSameEveryRun) {
  auto location = [](void (*body)()) {
    HeadlessHost host;
    host.stdout_redirected = true;
    testing::Run(host, body);
    // With the output redirected the report ends in the address and a line end. The last 11
    // characters are 9 for the address, such as 0000:0000, and 2 for the line end, which is
    // dropped. Any text printed after the address would shift this cut.
    return host.stdout_text.substr(host.stdout_text.size() - 11, 9);
  };
  const std::string first = location(FailWithFileNotFound);
  EXPECT_EQ(first, location(FailWithFileNotFound));
  // The same error raised from another place must give another address, so the address cannot
  // depend on the error number alone.
  EXPECT_NE(first, location([] { RaiseError(kFileNotFound); }));
}

TEST(FatalErrorReport, MessagesOfTheTable) {
  EXPECT_EQ(ErrorMessage(5), "Illegal function call");
  EXPECT_EQ(ErrorMessage(64), "Bad file name");
  EXPECT_EQ(ErrorMessage(75), "Path/File access error");
  EXPECT_EQ(ErrorMessage(76), "Path not found");
}

// A program that sets a screen and simply returns must still have its display given back once, and
// it writes no report.
TEST(EndProgram, NormalEndIsStatusZeroAndRestoresTheDisplay) {
  HeadlessHost host;
  const int status = testing::Run(host, [] { SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.display_opened, 1);
  EXPECT_EQ(host.display_restored, 1);
  EXPECT_EQ(host.stdout_text, "");
}

TEST(PollKey, KeyResults) {
  HeadlessHost host;
  host.Key('a').Scan(kScanF2).Key(kDroppedChar).Key(27);
  std::vector<std::string> keys;
  testing::Run(host, [&] {
    for (int i = 0; i < 4; ++i) keys.push_back(PollKey().Bytes());
    keys.push_back(PollKey().Bytes());
  });
  // F2 comes as two bytes, a zero and its scan code 60. The braces matter: in parentheses the same
  // values would mean zero copies of character 60, an empty string. A dropped character gives the
  // same empty result as the fifth poll, which finds no key left.
  EXPECT_EQ(keys, (std::vector<std::string>{"a", std::string{'\0', 60}, "", "\x1b", ""}));
}

TEST(PollKey, RedirectedInputGivesBytesAndItsEndEndsTheProgram) {
  HeadlessHost host;
  host.stdin_redirected = true;
  host.stdin_bytes = {'q', 0};
  std::vector<std::string> keys;
  const int status = testing::Run(host, [&] {
    // The loop has no exit of its own. Run returns only because PollKey ends the program once the
    // bytes are used up, and that counts as a normal end with status 0. The zero byte before it is
    // a key of one byte, not an empty result.
    for (;;) keys.push_back(PollKey().Bytes());
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(keys, (std::vector<std::string>{"q", std::string(1, '\0')}));
}

// Where the report waits, by how the program was started; the first matching row applies.
struct LaunchCase {
  const char* name;
  bool stdin_redirected;
  bool stdin_console;
  bool stdout_redirected;
  bool started_from_desktop;
  // The last two fields are what the test expects; the ones before them are set on the host. At
  // most one of the two is true in a row, and when both are false the report does not wait.
  bool hit_any_key_in_stdout;
  bool window_report;
};

void PrintTo(const LaunchCase& c, std::ostream* os) {
  *os << c.name;
}

// Being started from the desktop is not enough for the window report: the second row has that
// flag, but with a terminal at both ends it waits there. The last two rows print to a terminal and
// still do not wait, as their input is not a console.
const LaunchCase kLaunches[] = {
    {"terminal_terminal", false, true, false, false, true, false},
    {"terminal_terminal_desktop_option", false, true, false, true, true, false},
    {"desktop_option_output_to_a_log", false, false, true, true, false, true},
    {"desktop_with_input_from_a_file", true, false, true, true, false, true},
    {"output_redirected", false, true, true, false, false, false},
    {"input_redirected_output_terminal", true, false, false, false, false, false},
    {"input_null_output_terminal", false, false, false, false, false, false},
};

class LaunchTest : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchTest, ReportWaitsWhereTheRowSays) {
  const LaunchCase& c = GetParam();
  HeadlessHost host;
  host.stdin_redirected = c.stdin_redirected;
  host.stdin_console = c.stdin_console;
  host.stdout_redirected = c.stdout_redirected;
  host.started_from_desktop = c.started_from_desktop;
  host.Key('x');
  std::string screen_at_key;
  // The screen has to be caught while the key is awaited, because the report is expected to be
  // gone after the end.
  host.before_key = [&] {
    if (CurrentMode() == ScreenMode::kText) screen_at_key = TextScreenContents();
  };
  const int status = testing::Run(host, [] {
    // The explanation is handed over before the error is raised, since the report is made from
    // there. It reaches the diagnostics in every row, and the window report shows it under the
    // error.
    ExplainReport("marledit: no game here");
    RaiseError(kFileNotFound);
  });
  EXPECT_EQ(status, kFileNotFound);
  const bool waited = host.ScriptDone();
  EXPECT_EQ(waited, c.hit_any_key_in_stdout || c.window_report);
  EXPECT_EQ(host.stdout_text.find("Hit any key") != std::string::npos, c.hit_any_key_in_stdout);
  EXPECT_EQ(host.stdout_text.rfind("\r\nFile not found in module MARLEDIT at address ", 0), 0u);
  EXPECT_EQ(host.diagnostics, "marledit: no game here\n");
  if (c.window_report) {
    EXPECT_TRUE(std::regex_match(
        screen_at_key,
        std::regex("\nFile not found in module MARLEDIT at address [0-9A-F]{4}:[0-9A-F]{4}\n"
                   "marledit: no game here\n\nHit any key to return to system")))
        << screen_at_key;
    EXPECT_EQ(host.last_frame.width, 640);
    EXPECT_EQ(host.display_restored, 1);
    EXPECT_EQ(host.kept_text_screen, "") << "the report screen does not stay after the end";
  } else {
    EXPECT_EQ(screen_at_key, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, LaunchTest, ::testing::ValuesIn(kLaunches),
                         [](const auto& p) { return std::string(p.param.name); });

// A signal ends the program as a close does, with 128 + its number, in each kind of wait.
struct SignalCase {
  const char* name;
  bool stdin_redirected;
  // None of the bodies returns by itself, so the status can only come from what ends the wait.
  void (*body)();
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

const SignalCase kSignalWaits[] = {
    {"key_poll", false,
     [] {
       SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
       for (;;) PollKey();
     }},
    {"standard_input", true,
     [] {
       for (;;) PollKey();
     }},
    {"report", false,
     [] {
       // No key is queued, so the report is still waiting for one when the signal ends the
       // program.
       SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
       RaiseError(kDiskFull);
     }},
};

class SignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, EndsWithTheSignalInTheStatus) {
  for (const int signal : {1, 2, 15}) {
    HeadlessHost host;
    host.stdin_redirected = GetParam().stdin_redirected;
    host.end_signal = signal;
    // The statuses are 129, 130 and 143.
    EXPECT_EQ(testing::Run(host, GetParam().body), 128 + signal) << signal;
    // The host can also end a run because its script ran out; this makes sure that it was the
    // signal.
    EXPECT_FALSE(host.ended_by_exhausted_script);
    // The two counts are compared with each other, not with 1, because the standard input body
    // sets no screen.
    EXPECT_EQ(host.display_restored, host.display_opened);
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, SignalTest, ::testing::ValuesIn(kSignalWaits),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace marl

namespace marl {
namespace {

// Messages of the start: in the window until a key when started from the desktop, on
// standard error alone otherwise; then the program goes on, or ends with the status given.
struct StartMessageCase {
  const char* name;
  bool desktop;
  // Zero lets the program go on after the messages; any other value ends it with that status.
  int end_status;
};

void PrintTo(const StartMessageCase& c, std::ostream* os) {
  *os << c.name;
}

class StartMessages : public ::testing::TestWithParam<StartMessageCase> {};

TEST_P(StartMessages, ShowInTheWindowFromTheDesktop) {
  const StartMessageCase& c = GetParam();
  HeadlessHost host;
  // One flag drives three settings: a desktop start has no console for input and its output goes
  // elsewhere, while a terminal start has both.
  host.started_from_desktop = c.desktop;
  host.stdin_console = !c.desktop;
  host.stdout_redirected = c.desktop;
  host.Key('x');
  std::string at_key;
  host.before_key = [&] { at_key = TextScreenContents(); };
  bool went_on = false;
  const std::vector<std::string> lines{"marledit: /home/u/m.conf:3: unknown setting 'colour'",
                                       "marledit: cannot change to /games: No such file"};
  const int status = testing::Run(host, [&] {
    ShowStartMessages(lines, c.end_status);
    // Reached only if ShowStartMessages returns, so it tells going on from ending inside the call.
    went_on = true;
    // From the desktop the 'x' has answered the message and the poll finds nothing; from a
    // terminal it is still queued for the program.
    EXPECT_EQ(PollKey(), c.desktop ? KeyCode{} : KeyCode::Char('x'));  // the key was taken
  });
  EXPECT_EQ(status, c.end_status);
  EXPECT_EQ(went_on, c.end_status == 0);
  if (c.desktop) {
    EXPECT_NE(at_key.find(lines[0]), std::string::npos) << at_key;
    EXPECT_NE(at_key.find(lines[1]), std::string::npos) << at_key;
    // The closing line has to tell the user what the key will do, so it differs between ending and
    // going on.
    EXPECT_NE(
        at_key.find(c.end_status ? "Hit any key to return to system" : "Hit any key to go on"),
        std::string::npos)
        << at_key;
  } else {
    EXPECT_EQ(host.display_opened, 0);  // nothing shown
  }
}

INSTANTIATE_TEST_SUITE_P(Start, StartMessages,
                         ::testing::Values(StartMessageCase{"DesktopGoesOnAfterAKey", true, 0},
                                           StartMessageCase{"DesktopEndsAfterAKey", true, 2},
                                           StartMessageCase{"TerminalGoesOn", false, 0},
                                           StartMessageCase{"TerminalEndsAtOnce", false, 2}),
                         [](const ::testing::TestParamInfo<StartMessageCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace marl
