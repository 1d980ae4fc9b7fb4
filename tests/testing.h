// Helpers for the tests: temporary folders, files, runs on the headless host, screen reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/editor_options.h"
#include "platform/hosts/headless/headless_host.h"

namespace marl::testing {

// The browser build runs these tests in node: it starts no programs, and its files are
// plain files only (no pipes, devices or a full disk).
inline constexpr const char* kNeedsProcesses = "the browser build starts no programs";
inline constexpr const char* kNeedsSpecialFiles = "the browser build has plain files only";
#ifdef __EMSCRIPTEN__
#define MARL_SKIP_IN_BROWSER_BUILD(reason) GTEST_SKIP() << (reason)
#elif defined(MARL_TESTS_UNDER_EMULATOR)
// The tests of a cross build run in qemu-user, which cannot start the target's programs: those
// that start programs are skipped as in the browser build, the others run.
inline constexpr const char* kEmulatedChildren =
    "qemu-user cannot start the cross build's programs from its tests";
#define MARL_SKIP_IN_BROWSER_BUILD(reason)                                            \
  if (std::string_view(reason) == std::string_view(::marl::testing::kNeedsProcesses)) \
    GTEST_SKIP() << ::marl::testing::kEmulatedChildren;                               \
  else                                                                                \
    static_cast<void>(0)
#else
#define MARL_SKIP_IN_BROWSER_BUILD(reason) static_cast<void>(reason)
#endif

// The Windows build runs these tests in wine: no shell scripts, no file-size limits.
inline constexpr const char* kNeedsPosixShell =
    "the Windows build has no /bin/sh and no ulimit for the test's script";
#ifdef _WIN32
#define MARL_SKIP_IN_WINDOWS_BUILD(reason) GTEST_SKIP() << (reason)
#else
#define MARL_SKIP_IN_WINDOWS_BUILD(reason) static_cast<void>(reason)
#endif

// A new empty folder that is the current directory while the object lives.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
// A file of `size` bytes, each its offset times 7 modulo 251 (so every byte is known).
std::vector<std::uint8_t> PatternBytes(std::size_t size);

// The number of the error `f` raises, 0 when it raises none.
int ErrorOf(const std::function<void()>& f);

// Runs `body` as the program on `host` with `options`; returns the exit status.
int Run(HeadlessHost& host, std::function<void()> body, const EditorOptions& options = {});
// Runs `body` as the program on a headless host in the graphics mode, page 0 drawn and on view;
// returns the exit status.
int RunInGraphics(const std::function<void()>& body);

std::uint8_t Pixel(int page, int x, int y);
// The character shown in a text cell of the drawing page in graphics mode, '\0' if none.
char CellChar(int page, int row, int column);
std::string RowText(int page, int row);  // the 40 cells of a row, trailing blanks removed

}  // namespace marl::testing
