// Helpers for the tests: temporary folders, files, runs on the headless host, screen reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/hosts/headless_host.h"

namespace marl::testing {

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

// Runs `body` as the program on `host`; returns the exit status.
int Run(HeadlessHost& host, std::function<void()> body);

std::uint8_t Pixel(int page, int x, int y);
// The character shown in a text cell of the drawing page in graphics mode, '\0' if none.
char CellChar(int page, int row, int column);
std::string RowText(int page, int row);  // the 40 cells of a row, trailing blanks removed

}  // namespace marl::testing
