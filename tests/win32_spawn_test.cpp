#include "platform/hosts/win32/win32_spawn.h"

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/desktop/child_process.h"
#include "platform/hosts/win32/win32_text.h"

namespace marl {
namespace {

constexpr const wchar_t* kForeverMutex = L"marledit-spawn-child-forever";

// The child program built beside the tests.
std::string SpawnChild() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  path.erase(path.find_last_of(L'\\') + 1);
  return Utf8FromWide(path + L"spawn_child.exe");
}

TEST(Win32Spawn, CommandLineParsesBackIntoTheOneArgument) {
  const std::wstring program = L"C:\\Program Files\\marledit\\marlcmd.exe";
  const std::wstring_view arguments[] = {
      L"plain",
      L"/C COPY vandrel2.exe a&b^c%PATH%.exe",
      L"",
      L"say \"hi\"",
      L"back\\slash",
      L"trailing\\",
      L"trailing\\ blank\\\\",
      L"\\\"",
      L"tab\there",
      L"\"\"",
  };
  for (const std::wstring_view argument : arguments) {
    SCOPED_TRACE(Utf8FromWide(argument));
    const std::wstring line = CommandLineOf(program, {std::wstring(argument)});
    int count = 0;
    wchar_t** parsed = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(parsed[0], program);
    EXPECT_EQ(parsed[1], argument);
    LocalFree(parsed);
  }
}

TEST(Win32Spawn, CommandLineParsesBackIntoEveryArgument) {
  const std::wstring program = L"C:\\dosbox\\dosbox.exe";
  const std::vector<std::wstring> arguments = {L"-c", L"mount c \"C:\\my games\\v\"", L"",
                                               L"trailing\\", L"x"};
  const std::wstring line = CommandLineOf(program, arguments);
  int count = 0;
  wchar_t** parsed = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(parsed, nullptr);
  ASSERT_EQ(count, 6);
  EXPECT_EQ(parsed[0], program);
  for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(parsed[i + 1], arguments[i]) << i;
  LocalFree(parsed);
}

struct ChildRun {
  CommandResult result;
  std::string output;
  int turns = 0;
};

ChildRun RunSpawnChild(const std::string& argument) {
  ChildRun run;
  run.result = RunChild(
      {{SpawnChild(), argument}}, [&](std::string_view bytes) { run.output += bytes; },
      [&] { return ++run.turns, CommandStop::kNone; });
  return run;
}

TEST(Win32Spawn, ChildGetsTheArgumentWholeAndBothStreamsAreHandedOver) {
  const std::string arguments[] = {"/C COPY vandrel2.exe \"my name.exe\"", "a\\ b\\",
                                   "/C COPY a&b^c%PATH%.exe x", "x"};
  for (const std::string& argument : arguments) {
    SCOPED_TRACE(argument);
    const ChildRun run = RunSpawnChild(argument);
    ASSERT_TRUE(run.result.started);
    EXPECT_EQ(run.result.stopped, CommandStop::kNone);
    EXPECT_EQ(run.result.exit_status, 7);
    EXPECT_EQ(run.output, argument + "|err");
  }
}

TEST(Win32Spawn, StopEndsTheChildAndWhatItStarted) {
  // "wait" makes the child start a copy of itself that never ends and wait for it; the stop
  // comes once the copy runs.
  ChildRun run;
  run.result = RunChild(
      {{SpawnChild(), "wait"}}, [&](std::string_view bytes) { run.output += bytes; },
      [&] {
        ++run.turns;
        return run.output == "waiting" ? CommandStop::kBreak : CommandStop::kNone;
      });
  EXPECT_TRUE(run.result.started);
  EXPECT_EQ(run.result.stopped, CommandStop::kBreak);
  EXPECT_EQ(run.output, "waiting");
  // The copy's mutex goes with it.
  bool copy_ended = false;
  for (int i = 0; i < 200 && !copy_ended; ++i) {
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kForeverMutex);
    copy_ended = mutex == nullptr;
    if (mutex) CloseHandle(mutex);
    if (!copy_ended) Sleep(10);
  }
  EXPECT_TRUE(copy_ended);
}

TEST(Win32Spawn, MissingProgramDoesNotStart) {
  const CommandResult result = RunChild(
      {{"C:\\no such folder\\nothing.exe", "/C x"}}, [](std::string_view) {},
      [] { return CommandStop::kNone; });
  EXPECT_FALSE(result.started);
  EXPECT_FALSE(result.out_of_memory);
}

}  // namespace
}  // namespace marl
