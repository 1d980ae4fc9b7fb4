/*
 * Carries out file and folder operations with POSIX calls and turns each errno that is reported
 * into one of the program's own error numbers. HostFileSystem hands out the single
 * PosixFileSystem, whose Open wraps a descriptor in a PosixFile that owns it until Close or
 * destruction. Reads and writes name their own offset, so an open file keeps no position between
 * calls. Failures come back as values: an error number, an empty path or false.
 */
#include "platform/hosts/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/error_numbers.h"

namespace marl {
namespace {

// Takes the result of either stat or fstat. A regular file with mode 0444 gives permissions 0444
// and read_only true, since the owner's write bit is clear; 0644 gives read_only false. Other
// users' bits do not affect read_only.
EntryStatus StatusOf(const struct stat& st) {
  EntryStatus status;
  status.kind = S_ISREG(st.st_mode)   ? EntryKind::kFile
                : S_ISDIR(st.st_mode) ? EntryKind::kFolder
                                      : EntryKind::kOther;
  status.size = static_cast<std::uint64_t>(st.st_size);
  status.read_only = (st.st_mode & S_IWUSR) == 0;
  status.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
  return status;
}

class PosixFile : public OpenFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  // After Close the descriptor is -1, so it is not closed a second time here. An error from this
  // close is lost; call Close to learn of it.
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  EntryStatus Status() override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return {EntryKind::kMissing, ErrorFromErrno(errno)};
    return StatusOf(st);
  }

  // Loops because pread may return fewer bytes than asked. Ten bytes asked at offset 4 of a
  // 10-byte file give 6, then 0 at offset 10: the result is 6 bytes with no error set, which is
  // how the end of the file shows. After a failure, the bytes already read still count.
  Transfer Read(std::uint64_t offset, std::span<std::uint8_t> bytes) override {
    Transfer done;
    while (done.bytes < bytes.size()) {
      const ssize_t n = ::pread(fd_, bytes.data() + done.bytes, bytes.size() - done.bytes,
                                static_cast<off_t>(offset + done.bytes));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) done.error = ErrorFromErrno(errno);
      if (n <= 0) break;
      done.bytes += static_cast<std::size_t>(n);
    }
    return done;
  }

  Transfer Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    Transfer done;
    while (done.bytes < bytes.size()) {
      const ssize_t n = ::pwrite(fd_, bytes.data() + done.bytes, bytes.size() - done.bytes,
                                 static_cast<off_t>(offset + done.bytes));
      if (n < 0 && errno == EINTR) continue;
      // A write that takes no bytes counts as a full disk. Leaving the loop here also keeps it
      // from spinning without progress.
      if (n <= 0) {
        done.error = n == 0 ? kDiskFull : ErrorFromErrno(errno);
        break;
      }
      done.bytes += static_cast<std::size_t>(n);
    }
    return done;
  }

  int Flush() override {
    // EINVAL means the descriptor is of a kind that cannot be synchronised, such as a pipe, so
    // there is nothing to report.
    if (::fsync(fd_) != 0 && errno != EINVAL) return ErrorFromErrno(errno);
    return 0;
  }

  int SetPermissions(std::uint32_t permissions) override {
#ifndef __EMSCRIPTEN__  // the page's files keep no permissions, and its tools set none
    if (::fchmod(fd_, static_cast<mode_t>(permissions & 07777)) != 0) return ErrorFromErrno(errno);
#else
    static_cast<void>(permissions);
#endif
    return 0;
  }

  int Close() override {
    const int fd = fd_;
    // Cleared before closing, so that a failed close is not repeated by the destructor: the number
    // may by then belong to another file. For the same reason EINTR is not retried.
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return ErrorFromErrno(errno);
    return 0;
  }

 private:
  int fd_;
};

class PosixFileSystem : public FileSystem {
 public:
  // A file that outgrows the process's size limit gives a failed write, not a signal.
  PosixFileSystem() { std::signal(SIGXFSZ, SIG_IGN); }

  Opened Open(const std::filesystem::path& path, OpenMode mode) override {
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. O_CLOEXEC keeps the descriptor out of programs
    // started later.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (mode == OpenMode::kRead) flags |= O_RDONLY;
    // Without O_TRUNC an existing file keeps its bytes, and writes change only the ranges they
    // cover.
    if (mode == OpenMode::kWrite) flags |= O_WRONLY | O_CREAT;
    if (mode == OpenMode::kReplace) flags |= O_WRONLY | O_CREAT | O_TRUNC;
    // O_EXCL makes the open fail if the name exists, even as a dangling link, with no gap between
    // check and creation.
    if (mode == OpenMode::kCreateNew) flags |= O_WRONLY | O_CREAT | O_EXCL;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return {nullptr, ErrorFromErrno(errno)};
    return {std::make_unique<PosixFile>(fd), 0};
  }

  EntryStatus Status(const std::filesystem::path& path) override {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return StatusOf(st);
    // A name that is simply absent is an answer, not an error, so it gives kMissing with 0. Other
    // failures, such as ENOTDIR, give kMissing with their error number.
    return {EntryKind::kMissing, errno == ENOENT ? 0 : ErrorFromErrno(errno)};
  }

  bool HasEntry(const std::filesystem::path& path) override {
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone still counts as an entry,
    // while Status calls it missing.
    return lstat(path.c_str(), &st) == 0;
  }

  Listing List(const std::filesystem::path& folder) override {
    Listing listing;
    std::error_code error;
    // The error_code forms keep failures from throwing. A failure midway ends the loop, and the
    // names gathered so far are returned along with the error.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
      listing.names.push_back(it->path().filename().string());
    if (error) listing.error = ErrorFromErrno(error.value());
    return listing;
  }

  int Remove(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : ErrorFromErrno(errno);
  }

  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrorFromErrno(errno);
    // The new name is on the device once the folder is.
    std::filesystem::path folder = to.parent_path();
    // A bare name such as "a.txt" has no parent path; its folder is the current one.
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    return 0;
  }

  std::filesystem::path FinalName(const std::filesystem::path& path) override {
    // Resolves links and dots, and fails unless the whole path exists. The buffer comes from
    // malloc, hence the free below.
    char* final_name = ::realpath(path.c_str(), nullptr);
    if (final_name == nullptr) return {};
    std::filesystem::path name = final_name;
    std::free(final_name);
    return name;
  }

  bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) override {
    struct stat sa {
    }, sb{};
    // Device and inode together identify a file, so hard links and symbolic links to it match. If
    // either path cannot be examined the answer is false.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
  }

  std::filesystem::path CurrentFolder() override {
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path() : folder;
  }

  std::filesystem::path ProgramFolder() override {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
  }

#ifdef __EMSCRIPTEN__
  // The page plays nothing (it starts no programs), so it keeps no temporary folders.
  std::filesystem::path MakeTemporaryFolder() override {
    return {};
  }
  bool RemoveFolder(const std::filesystem::path&) override {
    return false;
  }
#else
  std::filesystem::path MakeTemporaryFolder() override {
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in this string, which then
    // is the folder's name.
    std::string pattern =
        (tmpdir && *tmpdir ? std::string(tmpdir) : std::string("/tmp")) + "/marledit-XXXXXX";
    // mkdtemp makes it new, for this user alone (0700), or fails.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
  }

  bool RemoveFolder(const std::filesystem::path& folder) override {
    std::error_code error;
    // Removes the contents too. A folder that is already gone is no error, so the result is true.
    std::filesystem::remove_all(folder, error);
    return !error;
  }
#endif
};

}  // namespace

int ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    case ENOMEM:
      return kOutOfMemory;
    case ENAMETOOLONG:
      return kBadFileName;
    // Running out of descriptors and opening a folder for writing both end up here.
    default:  // EACCES, EPERM, EISDIR, EMFILE, ENFILE and the rest
      return kPathFileAccessError;
  }
}

FileSystem& HostFileSystem() {
  // Built on the first call, which is also when SIGXFSZ starts to be ignored.
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace marl
