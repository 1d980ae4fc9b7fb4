// File services: DOS-style opens, positions, reads and writes of one file at a time, over
// the host's file system. Every failure raises its error number.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace marl {

enum class FileAccess { kRead, kWrite };

class DosFile {
 public:
  // Opens an existing file without truncating it. A missing file raises "File not found"
  // when reading; when writing it is created empty. Anything but a regular file raises
  // "Path/File access error" without being opened.
  DosFile(std::string_view name, FileAccess access);
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Positions counted from 1; a position beyond the end is allowed.
  void Seek(std::int64_t position);
  // Reads at the position and advances by what was read; at the end reads nothing.
  std::size_t Read(std::span<std::uint8_t> bytes);
  // Writes at the position, lengthening the file; a short write closes the file and raises
  // "Disk full".
  void Write(std::span<const std::uint8_t> bytes);
  // Flushes what was written to the device and closes the file.
  void Close();

 private:
  std::unique_ptr<OpenFile> file_;
  bool written_ = false;
  std::int64_t position_ = 0;
};

// Whether an entry of that name exists; a name the file system refuses raises its error.
bool FileExists(std::string_view name);
// The last part of the name of the entry a name leads to, as the file system spells it (in
// UTF-8); for a name it refuses, the last part as given.
std::string NameOnDisk(std::string_view name);

}  // namespace marl
