// The file system the services work on: opened files, entries, folders and the program's own
// folder, with every failure given as a DOS error number. Each host supplies one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace marl {

enum class EntryKind { kMissing, kFile, kFolder, kOther };

struct EntryStatus {
  EntryKind kind = EntryKind::kMissing;
  int error = 0;  // the entry could not be looked at; kind is then kMissing
  std::uint64_t size = 0;
  bool read_only = false;
  std::uint32_t permissions = 0;  // the POSIX permission bits, where the system has them
};

// What a read or a write did: the bytes it moved, and the error that stopped it (0 if none).
struct Transfer {
  std::size_t bytes = 0;
  int error = 0;
};

class OpenFile {
 public:
  virtual ~OpenFile() = default;  // closes the file if Close was not called
  virtual EntryStatus Status() = 0;
  // Reads at `offset` until `bytes` is full or the file ends.
  virtual Transfer Read(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;
  // Writes all of `bytes` at `offset`, or stops with an error; a device that takes nothing
  // more is a full disk.
  virtual Transfer Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Puts what was written on the device; a device that cannot is not an error.
  virtual int Flush() = 0;
  // Gives the file the permission bits of an EntryStatus; nothing where there are none.
  virtual int SetPermissions(std::uint32_t permissions) = 0;
  virtual int Close() = 0;
};

enum class OpenMode {
  kRead,
  kWrite,      // created when missing, its bytes kept otherwise
  kReplace,    // created when missing, emptied otherwise
  kCreateNew,  // created; refused when the name is taken, also by a link
};

struct Opened {
  std::unique_ptr<OpenFile> file;  // null when error is set
  int error = 0;
};

struct Listing {
  std::vector<std::string> names;  // without "." and ".."
  int error = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual Opened Open(const std::filesystem::path& path, OpenMode mode) = 0;
  // The entry a name leads to, links followed.
  virtual EntryStatus Status(const std::filesystem::path& path) = 0;
  // Whether the name is taken, also by a link that leads nowhere.
  virtual bool HasEntry(const std::filesystem::path& path) = 0;
  virtual Listing List(const std::filesystem::path& folder) = 0;
  virtual int Remove(const std::filesystem::path& path) = 0;
  // Gives the file `from` the name `to` in one step, in place of whatever file had that
  // name, and returns once the change is on the device.
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // The name of the entry a name leads to, with every link on the way followed; empty when
  // it leads nowhere.
  virtual std::filesystem::path FinalName(const std::filesystem::path& path) = 0;
  // Whether both names lead to one existing file, whatever the names.
  virtual bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) = 0;
  // Empty when there is none or it cannot be known.
  virtual std::filesystem::path CurrentFolder() = 0;
  virtual std::filesystem::path ProgramFolder() = 0;
  // A new, empty folder of this program's own among the system's temporary files, readable
  // by this user alone; empty when none could be made. Whoever asked for it removes it.
  virtual std::filesystem::path MakeTemporaryFolder() = 0;
  // Removes a folder and everything in it, links as links; false when something stayed.
  virtual bool RemoveFolder(const std::filesystem::path& folder) = 0;
};

// The file system of the machine the program runs on, for the whole run.
FileSystem& HostFileSystem();

}  // namespace marl
