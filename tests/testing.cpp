/*
 * Gives tests a throwaway working folder, raw file contents, a way to run code as the program and
 * a way to read text back from pixels. TempDir moves the whole process into its folder, so
 * relative names land there until its destructor restores the old directory. RunInGraphics passes
 * a fresh host to Run, which sets the interpreter where the build names one and then calls
 * RunProgram. RowText reads through CellChar, which compares pixels with the font's glyphs.
 */
#include "tests/testing.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/errors.h"
#include "platform/font.h"
#include "platform/frame.h"
#include "platform/program.h"
#include "platform/run_command.h"

namespace marl::testing {

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int tries = 0;; ++tries) {
    if (tries == 100) std::abort();
    path_ = base / ("marledit-test-" + std::to_string(random()));
    std::error_code error;
    // False when the name is already taken, so another is tried; a lasting failure ends in the
    // abort above after 100 tries.
    if (std::filesystem::create_directory(path_, error)) break;
  }
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code error;
  // Done before the removal, since some systems refuse to delete the current directory. The error
  // code keeps the destructor from throwing.
  std::filesystem::current_path(previous_, error);
  // Read-only leftovers must not stop the clean-up.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, error))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(path_, error);
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> PatternBytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7) % 251);
  return bytes;
}

int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    // Only RuntimeError becomes a number; other exceptions pass through to the test.
    return e.number;
  }
  return 0;
}

int Run(HeadlessHost& host, std::function<void()> body, const EditorOptions& options) {
#ifdef MARLCMD_PATH  // builds without the interpreter run no command
  SetDefaultInterpreter(MARLCMD_PATH);
#endif
  return RunProgram(host, body, options);
}

int RunInGraphics(const std::function<void()>& body) {
  HeadlessHost host;
  return Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    body();
  });
}

std::uint8_t Pixel(int page, int x, int y) {
  return PagePixels(page)[static_cast<std::size_t>(y * kScreenWidth + x)];
}

char CellChar(int page, int row, int column) {
  for (int c = 32; c < 127; ++c) {
    const auto& glyph = Glyph(static_cast<std::uint8_t>(c));
    bool same = true;
    for (int r = 0; r < 8 && same; ++r)
      for (int b = 0; b < 8 && same; ++b) {
        const bool set = (glyph[static_cast<std::size_t>(r)] & (0x80 >> b)) != 0;
        // Rows and columns count from 1, so cell (1, 1) starts at pixel (0, 0). Only colour 15 on
        // 0 matches; text in other colours is not recognised.
        same = Pixel(page, (column - 1) * 8 + b, (row - 1) * 8 + r) == (set ? 15 : 0);
      }
    if (same) return static_cast<char>(c);
  }
  return '\0';
}

std::string RowText(int page, int row) {
  std::string text;
  for (int column = 1; column <= 40; ++column) {
    const char c = CellChar(page, row, column);
    text += c ? c : '#';
  }
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace marl::testing
