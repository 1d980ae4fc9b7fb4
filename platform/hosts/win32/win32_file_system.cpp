#include "platform/hosts/win32/win32_file_system.h"

#include <algorithm>
#include <limits>

#include "platform/error_numbers.h"
#include "platform/hosts/win32/win32_handle.h"
#include "platform/hosts/win32/win32_text.h"

namespace marl {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The largest piece one ReadFile or WriteFile moves.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

int LastError() {
  return ErrorFromWin32(GetLastError());
}

// Splits a 64-bit offset into the halves Win32 takes: 4294967312 (2^32 + 16) becomes OffsetHigh 1
// and Offset 16.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

EntryStatus StatusOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  // Consoles, pipes and other devices have no file information to ask for, so they stop here as
  // kOther without an error.
  if (GetFileType(handle) != FILE_TYPE_DISK) return {EntryKind::kOther, 0, 0, false};
  if (!GetFileInformationByHandle(handle, &info)) return {EntryKind::kMissing, LastError()};
  EntryStatus status;
  status.kind =
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder : EntryKind::kFile;
  status.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  status.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  return status;
}

// A handle that only looks at the entry a name leads to (a folder too), links followed.
UniqueHandle LookAt(const std::filesystem::path& path) {
  // Windows opens a folder this way only with FILE_FLAG_BACKUP_SEMANTICS.
  return UniqueHandle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

class Win32File : public OpenFile {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}

  EntryStatus Status() override { return StatusOf(handle_.get()); }

  Transfer Read(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
    Transfer done;
    while (done.bytes < bytes.size()) {
      // The cap keeps the count within a DWORD; an uncapped 4 GiB request would be cast to 0. A
      // 2.5 GiB read goes in pieces of 1, 1 and 0.5 GiB.
      const DWORD piece = static_cast<DWORD>(std::min(bytes.size() - done.bytes, kMaxPiece));
      OVERLAPPED at = At(offset + done.bytes);
      DWORD n = 0;
      if (!ReadFile(handle_.get(), bytes.data() + done.bytes, piece, &n, &at)) {
        // With an offset given, a read that starts at the end of the file fails with
        // ERROR_HANDLE_EOF. That is a short read, not an error; bytes moved before a real failure
        // stay counted.
        if (const DWORD error = GetLastError(); error != ERROR_HANDLE_EOF)
          done.error = ErrorFromWin32(error);
        break;
      }
      if (n == 0) break;
      done.bytes += n;
    }
    return done;
  }

  Transfer Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    Transfer done;
    while (done.bytes < bytes.size()) {
      const DWORD piece = static_cast<DWORD>(std::min(bytes.size() - done.bytes, kMaxPiece));
      OVERLAPPED at = At(offset + done.bytes);
      DWORD n = 0;
      if (!WriteFile(handle_.get(), bytes.data() + done.bytes, piece, &n, &at)) {
        done.error = LastError();
        break;
      }
      // Success with nothing written would otherwise repeat forever at the same offset.
      if (n == 0) {
        done.error = kDiskFull;
        break;
      }
      done.bytes += n;
    }
    return done;
  }

  int Flush() override {
    if (FlushFileBuffers(handle_.get())) return 0;
    const DWORD error = GetLastError();
    // Consoles, pipes and NUL have nothing to put on a device.
    if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION) return 0;
    return ErrorFromWin32(error);
  }

  // Windows keeps no POSIX permission bits.
  int SetPermissions(std::uint32_t) override { return 0; }

  int Close() override {
    if (!handle_.valid()) return 0;
    // Released first, so the destructor cannot close the handle again, and closed by hand because
    // UniqueHandle::Close drops the result. A second Close returns 0.
    const HANDLE handle = handle_.Release();
    return CloseHandle(handle) ? 0 : LastError();
  }

 private:
  UniqueHandle handle_;
};

class Win32FileSystem : public FileSystem {
 public:
  Opened Open(const std::filesystem::path& path, OpenMode mode) override {
    const DWORD access = mode == OpenMode::kRead ? GENERIC_READ : GENERIC_WRITE;
    // OPEN_ALWAYS keeps the old contents, CREATE_NEW fails when the name exists, and
    // CREATE_ALWAYS, for the remaining mode, empties an existing file.
    const DWORD disposition = mode == OpenMode::kRead        ? OPEN_EXISTING
                              : mode == OpenMode::kWrite     ? OPEN_ALWAYS
                              : mode == OpenMode::kCreateNew ? CREATE_NEW
                                                             : CREATE_ALWAYS;
    const HANDLE handle = CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {nullptr, LastError()};
    return {std::make_unique<Win32File>(handle), 0};
  }

  EntryStatus Status(const std::filesystem::path& path) override {
    const UniqueHandle entry = LookAt(path);
    if (!entry.valid()) {
      const DWORD error = GetLastError();
      // A name that leads nowhere is an ordinary answer, kMissing with 0; other failures to open
      // the entry carry their error number.
      return {EntryKind::kMissing, IsMissing(error) ? 0 : ErrorFromWin32(error)};
    }
    return StatusOf(entry.get());
  }

  bool HasEntry(const std::filesystem::path& path) override {
    // This looks at a link itself, so a link whose target is gone counts as an entry here though
    // Status reports it missing.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  Listing List(const std::filesystem::path& folder) override {
    Listing listing;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      listing.error = LastError();
      return listing;
    }
    do {
      const std::wstring_view name = found.cFileName;
      if (name != L"." && name != L"..") listing.names.push_back(Utf8FromWide(name));
    } while (FindNextFileW(search, &found));
    // The loop also ends when the search breaks off; the names found so far are then returned
    // along with the error.
    if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES)
      listing.error = ErrorFromWin32(error);
    FindClose(search);
    return listing;
  }

  int Remove(const std::filesystem::path& path) override {
    return DeleteFileW(path.c_str()) ? 0 : LastError();
  }

  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastError();
  }

  std::filesystem::path FinalName(const std::filesystem::path& path) override {
    const UniqueHandle entry = LookAt(path);
    if (!entry.valid()) return {};
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n =
          GetFinalPathNameByHandleW(entry.get(), name.data(), static_cast<DWORD>(name.size()), 0);
      if (n == 0) return {};
      if (n < name.size()) {
        name.resize(n);
        break;
      }
      name.resize(n);
    }
    // The name comes in its long form: \\?\C:\... or \\?\UNC\server\share\...
    const std::wstring_view unc = L"\\\\?\\UNC\\", local = L"\\\\?\\";
    if (name.starts_with(unc)) return L"\\\\" + name.substr(unc.size());
    if (name.starts_with(local) && name.size() > local.size() + 2 && name[local.size() + 1] == L':')
      return name.substr(local.size());
    return name;
  }

  bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) override {
    // The volume and the file index name one file, whatever names and links lead to it.
    const UniqueHandle first = LookAt(a);
    // Both handles stay open through the comparison, because a file index is only sure to be
    // unique while its file is open. A path that cannot be opened matches nothing, itself
    // included.
    const UniqueHandle second = LookAt(b);
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return first.valid() && second.valid() && GetFileInformationByHandle(first.get(), &ia) &&
           GetFileInformationByHandle(second.get(), &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
  }

  std::filesystem::path CurrentFolder() override {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring folder(size, L'\0');
    const DWORD n = GetCurrentDirectoryW(size, folder.data());
    // The first call counts the terminating null, the second does not: C:\GAMES gives 9, then 8. A
    // count of size or more means the folder became a longer one in between.
    if (n == 0 || n >= size) return {};
    folder.resize(n);
    return folder;
  }

  std::filesystem::path ProgramFolder() override {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
      if (n == 0) return {};
      // A path cut short returns the full buffer size, so only a smaller count is a whole path.
      if (n < self.size()) {
        self.resize(n);
        return std::filesystem::path(self).parent_path();
      }
      // Doubling from 260 ends at 66560; if that is still too short, the result is empty.
      if (self.size() >= std::numeric_limits<std::uint16_t>::max()) return {};
      self.resize(self.size() * 2);
    }
  }

  std::filesystem::path MakeTemporaryFolder() override {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return {};
    // A name nobody has: CreateDirectory fails on one that is taken, also by a link. The
    // folder inherits the user's own temporary folder's protection.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::wstring name =
          std::wstring(temp, n) + L"marledit-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount64() % 1000000) + L"-" + std::to_wstring(attempt);
      if (CreateDirectoryW(name.c_str(), nullptr)) return std::filesystem::path(name);
      if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
  }

  bool RemoveFolder(const std::filesystem::path& folder) override {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return !error;
  }
};

}  // namespace

int ErrorFromWin32(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return kPathNotFound;
    // Write protection maps to kPermissionDenied, while ERROR_ACCESS_DENIED falls to the default.
    case ERROR_WRITE_PROTECT:
      return kPermissionDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_FILE_TOO_LARGE:
      return kDiskFull;
    case ERROR_NOT_READY:
      return kDiskNotReady;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      return kDeviceIoError;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kOutOfMemory;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return kBadFileName;
    default:  // access denied, sharing and lock violations, too many open files and the rest
      return kPathFileAccessError;
  }
}

FileSystem& HostFileSystem() {
  static Win32FileSystem file_system;
  return file_system;
}

}  // namespace marl
