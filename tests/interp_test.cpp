/*
 * Checks the copy interpreter and the calls that run it, by exact message bytes, exit status and
 * the files left on disk. The interpreter cases go through one helper that either starts the
 * program with a command tail or calls the same work in this process, so one table of expectations
 * serves both ways. The shell-script tests put a file size limit or a lingering background process
 * around the child. The last tests go one level up, to RunCommand inside a headless run, where the
 * output has to land on the text screen. Files are named relative to the temporary directory that
 * each of these file-making tests sets up first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/display.h"
#include "platform/errors.h"
#include "platform/hosts/desktop/child_process.h"
#include "platform/interpreter.h"
#include "platform/run_command.h"
#include "platform/text_screen.h"
#include "tests/testing.h"

namespace marl {
namespace {

namespace fs = std::filesystem;

struct Ran : CommandResult {
  std::string output;
};

// The stop callback answers kNone each time, so a child run from here is not asked to end early.
Ran RunInterpreter(const std::string& program, const std::string& tail) {
  Ran r;
  // Only the CommandResult part is assigned, so the bytes the callback appended to r.output while
  // the child ran are kept.
  static_cast<CommandResult&>(r) = RunChild(
      {{program, tail}}, [&](std::string_view bytes) { r.output += bytes; },
      [] { return CommandStop::kNone; });
  return r;
}

// The interpreter as its own program, and its work done in this process where the host
// starts no programs: both must say and do the same.
enum class Way { kProgram, kInProcess };

class Interpreter : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (GetParam() == Way::kProgram) {
      MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
    }
    game_ = testing::PatternBytes(50000);
    testing::WriteBytes("vandrel2.exe", game_);
    fs::create_directory("sub");
  }
  // In the in-process way there is no process whose start could fail, so started is simply set and
  // the checks on it hold for both ways.
  Ran Interpret(const std::string& tail) const {
    if (GetParam() == Way::kProgram) return RunInterpreter(MARLCMD_PATH, tail);
    // The namespace is spelled out because this member function hides the free function of the
    // same name.
    const Interpreted done = marl::Interpret(tail);
    Ran r;
    r.started = true;
    r.exit_status = done.exit_status;
    r.output = done.messages;
    return r;
  }
  testing::TempDir dir_;
  std::vector<std::uint8_t> game_;
};

INSTANTIATE_TEST_SUITE_P(Ways, Interpreter, ::testing::Values(Way::kProgram, Way::kInProcess),
                         [](const ::testing::TestParamInfo<Way>& way) {
                           return way.param == Way::kProgram ? "Marlcmd" : "InProcess";
                         });

// A row with made set expects exit status 0 and a full copy there; nullptr expects status 1.
struct CopyCase {
  const char* tail;
  const char* made;  // the file the copy makes, or nullptr
  const char* says;
};

TEST_P(Interpreter, CopiesOneFileToOneName) {
  // Switch, command word and source name match in either case, while the new file keeps the case
  // typed. "sub" names a directory, so the copy goes inside under the source's name, but "sub/" is
  // refused as a file name. Quotes keep blanks, even a leading one, and an unclosed quote runs to
  // the end of the tail.
  const CopyCase cases[] = {
      {"/C copy vandrel2.exe mymap.exe", "mymap.exe", "        1 file(s) copied\r\n"},
      {"/c COPY VANDREL2.EXE Other.exe", "Other.exe", "        1 file(s) copied\r\n"},
      {"/C copy vandrel2.exe sub\\abc.exe", "sub/abc.exe", "        1 file(s) copied\r\n"},
      {"/C copy c:vandrel2.exe sub/", nullptr,
       "File creation error - SUB/\r\n        0 file(s) copied\r\n"},
      {"/C copy vandrel2.exe sub", "sub/vandrel2.exe", "        1 file(s) copied\r\n"},
      {"/C copy vandrel2.exe \"my map.exe\"", "my map.exe", "        1 file(s) copied\r\n"},
      {"/C copy \"vandrel2.exe\" \" x.exe\"", " x.exe", "        1 file(s) copied\r\n"},
      {"/C copy vandrel2.exe \"sub\\a b.exe", "sub/a b.exe", "        1 file(s) copied\r\n"},
  };
  for (const CopyCase& c : cases) {
    const Ran r = Interpret(c.tail);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.output, c.says) << c.tail;
    EXPECT_EQ(r.exit_status, c.made ? 0 : 1) << c.tail;
    if (c.made) {
      EXPECT_EQ(testing::ReadBytes(c.made), game_) << c.tail;
    }
  }
}

TEST_P(Interpreter, OverwritesAnExistingDestination) {
  // The old file is longer than the 50000 bytes copied over it, so a copy that did not truncate
  // would leave 10000 ones at the end.
  testing::WriteBytes("old.exe", std::vector<std::uint8_t>(60000, 1));
  EXPECT_EQ(Interpret("/C copy vandrel2.exe OLD.EXE").exit_status, 0);
  EXPECT_EQ(testing::ReadBytes("old.exe"), game_);
  // Where file names ignore case, OLD.EXE exists as the same file; elsewhere it must not exist at
  // all. equivalent is asked only when the name exists.
  EXPECT_FALSE(fs::exists("OLD.EXE") && !fs::equivalent("OLD.EXE", "old.exe"));
}

TEST_P(Interpreter, RefusesWithDosMessagesAndCopiesNothing) {
  // Failures of the copy itself end with the count line, while a tail that cannot be understood
  // gives its message alone. Unquoted, "my map.exe" is two parameters, one too many. Without /C
  // even a well-formed copy is a bad command.
  const CopyCase cases[] = {
      {"/C copy vandrel2.exe .exe", nullptr,
       "File creation error - .EXE\r\n        0 file(s) copied\r\n"},
      {"/C copy vandrel2.exe a*.exe", nullptr,
       "File creation error - A*.EXE\r\n        0 file(s) copied\r\n"},
      {"/C copy vandrel2.exe a.b.exe", nullptr,
       "File creation error - A.B.EXE\r\n        0 file(s) copied\r\n"},
      {"/C copy missing.exe x.exe", nullptr,
       "File not found - MISSING.EXE\r\n        0 file(s) copied\r\n"},
      {"/C copy vandrel2.exe VANDREL2.exe", nullptr,
       "File cannot be copied onto itself\r\n        0 file(s) copied\r\n"},
      {"/C copy vandrel2.exe nodir\\x.exe", nullptr,
       "Path not found\r\n        0 file(s) copied\r\n"},
      {"/C copy vandrel2.exe my map.exe", nullptr, "Too many parameters\r\n"},
      {"/C copy", nullptr, "Required parameter missing\r\n"},
      {"/C dir", nullptr, "Bad command or file name\r\n"},
      {"copy vandrel2.exe x.exe", nullptr, "Bad command or file name\r\n"},
      {"", nullptr, "Bad command or file name\r\n"},
  };
  for (const CopyCase& c : cases) {
    const Ran r = Interpret(c.tail);
    EXPECT_EQ(r.output, c.says) << c.tail;
    EXPECT_EQ(r.exit_status, 1) << c.tail;
  }
  // The rows share one directory, so a single listing at the end shows that none of them left a
  // file behind.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator("."))
    files.push_back(entry.path().filename().string());
  // directory_iterator gives no particular order.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"sub", "vandrel2.exe"}));
  // Guards the copy onto itself: opening the destination for writing before noticing would have
  // emptied the source.
  EXPECT_EQ(testing::ReadBytes("vandrel2.exe"), game_);
}

TEST_P(Interpreter, ReadOnlyDestinationIsAccessDenied) {
  testing::WriteBytes("ro.exe", {1, 2, 3});
  // Replaces all permission bits, leaving the owner reading only.
  fs::permissions("ro.exe", fs::perms::owner_read);
  const Ran r = Interpret("/C copy vandrel2.exe ro.exe");
  EXPECT_EQ(r.output, "Access denied - RO.EXE\r\n        0 file(s) copied\r\n");
  EXPECT_EQ(r.exit_status, 1);
  // The old bytes must survive, so the refusal has to come before any truncation.
  EXPECT_EQ(testing::ReadBytes("ro.exe"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(InterpreterProgram, AFileSizeLimitIsHandledLikeAFullDisk) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  MARL_SKIP_IN_WINDOWS_BUILD(testing::kNeedsPosixShell);
  testing::TempDir dir;
  testing::WriteBytes("vandrel2.exe", testing::PatternBytes(50000));
  // POSIX counts this limit in 512-byte blocks, so 40 is 20480 bytes; even in units of 1024 it
  // would be 40960, still short of the 50000 to copy. exec puts the interpreter in the shell's
  // place with the limit kept. The temporary stream closes at the end of the statement, so the
  // script is complete before it runs.
  std::ofstream("limit.sh") << "#!/bin/sh\nulimit -f 40\nexec " << MARLCMD_PATH << " \"$@\"\n";
  fs::permissions("limit.sh", fs::perms::owner_all);
  const Ran r = RunInterpreter("./limit.sh", "/C copy vandrel2.exe big.exe");
  EXPECT_EQ(r.output, "Insufficient disk space\r\n        0 file(s) copied\r\n");
  EXPECT_EQ(r.exit_status, 1);
  // The part written before the limit was reached must be removed again.
  EXPECT_FALSE(fs::exists("big.exe"));
}

TEST(RunChild, ReadsAllTheProcessWroteAndNotWhatItLeftRunning) {
  MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  MARL_SKIP_IN_WINDOWS_BUILD(testing::kNeedsPosixShell);
  testing::TempDir dir;
  // 300000 bytes are more than a pipe usually holds, so the output has to be read while the child
  // still writes. The background subshell inherits the output and keeps it open for three seconds
  // after the script exits with 4.
  std::ofstream("talk.sh") << "#!/bin/sh\nhead -c 300000 /dev/zero | tr '\\0' x\n"
                              "(sleep 3; echo late) &\nexit 4\n";
  fs::permissions("talk.sh", fs::perms::owner_all);
  const auto start = std::chrono::steady_clock::now();
  const Ran r = RunInterpreter("./talk.sh", "");
  // Waiting for the end of the output instead of the child's exit would take the full three
  // seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(r.output, std::string(300000, 'x'));
  EXPECT_EQ(r.exit_status, 4);
  EXPECT_EQ(r.stopped, CommandStop::kNone);
}

TEST(RunCommandStart, MissingProgramIsNotStarted) {
#ifdef MARL_TESTS_UNDER_EMULATOR
  // qemu-user runs posix_spawn's vfork as a fork, so a failed start is never reported back.
  GTEST_SKIP() << testing::kEmulatedChildren;
#endif
  const Ran r = RunInterpreter("/nonexistent/interpreter", "/C copy a b");
  EXPECT_FALSE(r.started);
  // A missing program must not be mistaken for a lack of memory.
  EXPECT_FALSE(r.out_of_memory);
}

}  // namespace
}  // namespace marl

namespace marl {
namespace {

TEST(RunCommand, LineOverTheLimitIsIllegalAndRunsNothing) {
  testing::TempDir dir;
  HeadlessHost host;
  host.stdout_redirected = true;
  const int status = testing::Run(host, [] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    // With "/C " in front, as the host receives commands, this would be a tail of 128 characters.
    RunCommand(std::string(125, 'x'));
  });
  EXPECT_EQ(status, kIllegalFunctionCall);
  EXPECT_TRUE(host.commands.empty());
}

// The same run and the same screen whether the host starts the interpreter or cannot.
class RunCommandOn : public ::testing::TestWithParam<bool> {};

TEST_P(RunCommandOn, OutputShowsAtTheTextCursor) {
  const bool starts_programs = GetParam();
  if (starts_programs) {
    MARL_SKIP_IN_BROWSER_BUILD(testing::kNeedsProcesses);
  }
  testing::TempDir dir;
  testing::WriteBytes("vandrel2.exe", {1, 2, 3});
  HeadlessHost host;
  host.starts_programs = starts_programs;
  // Not a status the copy returns, so the 0 checked below must come from RunCommand.
  int result = -1;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    SetTextCursor(3, 5);
    result = RunCommand("copy vandrel2.exe b.exe");
    // Four columns left of the cursor plus the message's own eight blanks make twelve.
    EXPECT_EQ(testing::RowText(0, 3), "            1 file(s) copied");
    EXPECT_EQ(TextRow(), 4);
    SetTextCursor(5, 1);
    // The names differ only in case, so this is b.exe onto itself.
    EXPECT_EQ(RunCommand("copy b.exe B.EXE"), 1);
    EXPECT_EQ(testing::RowText(0, 5), "File cannot be copied onto itself");
    EXPECT_EQ(testing::RowText(0, 6), "        0 file(s) copied");
  });
  EXPECT_EQ(result, 0);
  const std::vector<std::string> started = {"/C copy vandrel2.exe b.exe", "/C copy b.exe B.EXE"};
  // A host that starts nothing must record nothing, though the screen and the files come out the
  // same.
  EXPECT_EQ(host.commands, starts_programs ? started : std::vector<std::string>{});
  EXPECT_EQ(testing::ReadBytes("b.exe"), (std::vector<std::uint8_t>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Hosts, RunCommandOn, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& host) {
                           return host.param ? "StartingPrograms" : "StartingNoPrograms";
                         });

}  // namespace
}  // namespace marl
