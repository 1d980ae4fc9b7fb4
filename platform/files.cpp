#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/dos_names.h"
#include "platform/errors.h"

namespace marl {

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
    default:  // EACCES, EPERM, EISDIR, EMFILE, ENFILE and the rest
      return kPathFileAccessError;
  }
}

bool FileExists(std::string_view name) {
  const ResolvedName resolved = ResolveDosName(name);
  if (resolved.error) RaiseError(resolved.error);
  struct stat st {};
  return lstat(resolved.path.c_str(), &st) == 0;
}

DosFile::DosFile(std::string_view name, FileAccess access) {
  const ResolvedName resolved = ResolveDosName(name);
  if (resolved.error) RaiseError(resolved.error);
  const char* path = resolved.path.c_str();
  const bool writing = access == FileAccess::kWrite;
  // A file that is too large for the process limit gives a short write, not a signal.
  if (writing) std::signal(SIGXFSZ, SIG_IGN);

  struct stat st {};
  int flags = (writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (stat(path, &st) != 0) {
    if (errno != ENOENT) RaiseError(ErrorFromErrno(errno));
    if (!writing) {
      // Tell a missing directory from a missing file.
      struct stat parent {};
      const auto dir = resolved.path.parent_path();
      if (stat(dir.c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode)) RaiseError(kPathNotFound);
      RaiseError(kFileNotFound);
    }
    flags |= O_CREAT;
  } else if (!S_ISREG(st.st_mode)) {
    RaiseError(kPathFileAccessError);
  } else if (writing && (st.st_mode & S_IWUSR) == 0) {
    RaiseError(kPathFileAccessError);  // the read-only attribute
  }

  fd_ = ::open(path, flags, 0666);
  if (fd_ < 0) RaiseError(ErrorFromErrno(errno));
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    RaiseError(kPathFileAccessError);
  }
}

DosFile::~DosFile() {
  if (fd_ >= 0) ::close(fd_);
}

void DosFile::Seek(std::int64_t position) {
  if (position <= 0) RaiseError(kBadRecordNumber);
  position_ = position - 1;
}

std::size_t DosFile::Read(std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(position_));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseError(ErrorFromErrno(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    position_ += n;
  }
  return done;
}

void DosFile::Write(std::span<const std::uint8_t> bytes) {
  written_ = written_ || !bytes.empty();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(position_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n == 0 ? kDiskFull : ErrorFromErrno(errno);
      ::close(fd_);
      fd_ = -1;
      RaiseError(error);
    }
    done += static_cast<std::size_t>(n);
    position_ += n;
  }
}

void DosFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (written_ && ::fsync(fd) != 0 && errno != EINVAL) {
    const int error = ErrorFromErrno(errno);
    ::close(fd);
    RaiseError(error);
  }
  if (::close(fd) != 0 && errno != EINTR) RaiseError(ErrorFromErrno(errno));
}

}  // namespace marl
