#include "platform/hosts/win32_spawn.h"

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <string>
#include <string_view>

#include "platform/hosts/spawn.h"

namespace marl {
namespace {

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
    const std::wstring line = CommandLineOf(program, argument);
    int count = 0;
    wchar_t** parsed = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(parsed[0], program);
    EXPECT_EQ(parsed[1], argument);
    LocalFree(parsed);
  }
}

TEST(Win32Spawn, ChildGetsTheArgumentWholeAndBothStreamsAreCaptured) {
  const std::string arguments[] = {"/C COPY vandrel2.exe \"my name.exe\"", "a\\ b\\", "x"};
  for (const std::string& argument : arguments) {
    SCOPED_TRACE(argument);
    const CommandResult result = SpawnAndCapture(SpawnChild(), argument);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exit_status, 7);
    EXPECT_EQ(result.output, argument + "|err");
  }
}

TEST(Win32Spawn, MissingProgramDoesNotStart) {
  const CommandResult result = SpawnAndCapture("C:\\no such folder\\nothing.exe", "/C x");
  EXPECT_FALSE(result.started);
  EXPECT_FALSE(result.out_of_memory);
}

}  // namespace
}  // namespace marl
