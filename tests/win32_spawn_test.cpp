/*
 * Checks command-line quoting by reading each built line back with CommandLineToArgvW, and child
 * handling by starting spawn_child.exe from the folder of the test program. RunSpawnChild gathers
 * a child's output and lets it end by itself; the stop test calls RunChild directly, since its
 * turn callback must ask for a break. The long-folder test changes the current folder of the whole
 * process, so it puts the old one back before it judges the results.
 */
#include "platform/hosts/win32/win32_spawn.h"

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  // Cuts after the last backslash and keeps it, so the child's name can be appended directly.
  path.erase(path.find_last_of(L'\\') + 1);
  return Utf8FromWide(path + L"spawn_child.exe");
}

TEST(Win32Spawn, CommandLineParsesBackIntoTheOneArgument) {
  const std::wstring program = L"C:\\Program Files\\marledit\\marlcmd.exe";
  // The hard cases are quotes and backslashes before a quote. In a quoted argument that ends in
  // two backslashes, the line needs four before the closing quote, or the parser takes that quote
  // as text.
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
    // The program and one argument. An empty argument still has to count, so it must stand in the
    // line as a pair of quotes.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(parsed[0], program);
    EXPECT_EQ(parsed[1], argument);
    // The array and its strings are one allocation, so one call frees both.
    LocalFree(parsed);
  }
}

TEST(Win32Spawn, CommandLineParsesBackIntoEveryArgument) {
  const std::wstring program = L"C:\\dosbox\\dosbox.exe";
  const std::vector<std::wstring> arguments = {L"-c", L"mount c \"C:\\my games\\v\"",
                                               std::wstring(), L"trailing\\", L"x"};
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
  // Output is appended because it may come in several pieces. The turn callback counts its calls
  // and never asks for a stop.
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
        // Compares the whole text gathered so far, so a first piece such as "wait" does not stop
        // the child too early.
        return run.output == "waiting" ? CommandStop::kBreak : CommandStop::kNone;
      });
  EXPECT_TRUE(run.result.started);
  EXPECT_EQ(run.result.stopped, CommandStop::kBreak);
  EXPECT_EQ(run.output, "waiting");
  // The copy's mutex goes with it.
  bool copy_ended = false;
  // Polls up to 200 times, 10 ms apart, about two seconds, as a process may take a moment to go.
  // Each handle is closed at once, since an open one would itself keep the mutex alive.
  for (int i = 0; i < 200 && !copy_ended; ++i) {
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kForeverMutex);
    copy_ended = mutex == nullptr;
    if (mutex) CloseHandle(mutex);
    if (!copy_ended) Sleep(10);
  }
  EXPECT_TRUE(copy_ended);
}

// The volume and index of the folder a name leads to.
std::pair<DWORD, std::uint64_t> FolderIndex(const std::wstring& name) {
  // Opening a folder, not a file, needs FILE_FLAG_BACKUP_SEMANTICS.
  const HANDLE folder = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = folder != INVALID_HANDLE_VALUE && GetFileInformationByHandle(folder, &info);
  if (folder != INVALID_HANDLE_VALUE) CloseHandle(folder);
  if (!known) return {0, 0};
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// A current folder whose name is longer than a program can start in: the child starts in it
// by its short name.
TEST(Win32Spawn, StartsInACurrentFolderOfAnyLength) {
  std::wstring temp(MAX_PATH + 1, L'\0');
  temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
  std::vector<std::wstring> folders{temp + L"marledit-long-" +
                                    std::to_wstring(GetCurrentProcessId())};
  // Each level adds 61 characters, a backslash and 60 letters, until the name is more than 40 over
  // the limit.
  while (folders.back().size() <= kLongestStartFolder + 40)
    folders.push_back(folders.back() + L"\\" + std::wstring(60, L'd'));
  // Parents come first, as CreateDirectoryW makes one level at a time; the prefix lifts the
  // MAX_PATH limit.
  for (const std::wstring& folder : folders)
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr)) << folder.size();
  // With no buffer the call returns the size including the terminator; the second call returns the
  // length without it.
  std::wstring previous(GetCurrentDirectoryW(0, nullptr), L'\0');
  previous.resize(GetCurrentDirectoryW(static_cast<DWORD>(previous.size()), previous.data()));
  ASSERT_TRUE(SetCurrentDirectoryW(folders.back().c_str()));
  const std::optional<std::wstring> start = StartFolder();
  const ChildRun run = RunSpawnChild("x");
  SetCurrentDirectoryW(previous.c_str());
  const auto index = FolderIndex(L"\\\\?\\" + folders.back());
  // A short and a long name differ as text, so the folders are compared by index, while they still
  // exist. A zero index means the lookup failed.
  const bool same = start && index.second != 0 && FolderIndex(*start) == index;
  // Innermost first, because RemoveDirectoryW takes only empty folders.
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
    RemoveDirectoryW((L"\\\\?\\" + *folder).c_str());
  ASSERT_TRUE(start);
  EXPECT_LE(start->size(), kLongestStartFolder);
  EXPECT_TRUE(same) << Utf8FromWide(*start);
  EXPECT_TRUE(run.result.started);
  EXPECT_EQ(run.output, "x|err");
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
