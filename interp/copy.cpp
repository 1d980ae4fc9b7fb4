/*
 * Copies one regular file to a name or into a directory and reports the outcome as text. CopyFile
 * resolves both names, settles what it can from stat, then opens both files, copies block by block
 * and syncs. Refusals go through Refuse, which ends the message with the zero count.
 */
#include "interp/copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/dos_names.h"
#include "platform/unique_fd.h"

namespace marl {
namespace {

constexpr std::string_view kNoneCopied = "        0 file(s) copied\r\n";
constexpr std::string_view kOneCopied = "        1 file(s) copied\r\n";

CopyOutcome Refuse(std::string_view message) {
  return {false, std::string(message) + "\r\n" + std::string(kNoneCopied)};
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // write may take less than asked: if 40000 of 65536 bytes go out, the next turn sends the
    // remaining 25536.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

CopyOutcome CopyFile(std::string_view source, std::string_view destination) {
  const ResolvedName from = ResolveDosName(source);
  struct stat from_st {};
  if (from.error || stat(from.path.c_str(), &from_st) != 0 || !S_ISREG(from_st.st_mode))
    return Refuse("File not found - " + Upper(source));

  ResolvedName to = ResolveDosName(destination);
  if (to.error) return Refuse("File creation error - " + Upper(destination));
  struct stat to_st {};
  bool exists = stat(to.path.c_str(), &to_st) == 0;
  if (exists && S_ISDIR(to_st.st_mode)) {  // into a directory, under the source's name
    // For source a.txt and directory SUB the target becomes SUB/a.txt, so stat runs again and the
    // checks below judge that file.
    to.path /= from.path.filename();
    exists = stat(to.path.c_str(), &to_st) == 0;
  }
  // Device and inode identify a file whatever its spelling or links. This must precede the open
  // with O_TRUNC, which would empty the source.
  if (exists && to_st.st_dev == from_st.st_dev && to_st.st_ino == from_st.st_ino)
    return Refuse("File cannot be copied onto itself");
  if (exists && !S_ISREG(to_st.st_mode))
    return Refuse("File creation error - " + Upper(destination));
  // Tests the owner's write bit itself, so a read-only file is refused even where open would
  // succeed, as for root.
  if (exists && (to_st.st_mode & S_IWUSR) == 0)
    return Refuse("Access denied - " + Upper(destination));

  UniqueFd in(::open(from.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Refuse("File not found - " + Upper(source));
  UniqueFd out(::open(to.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (out.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Refuse("Path not found");
    if (errno == EACCES || errno == EPERM || errno == EROFS)
      return Refuse("Access denied - " + Upper(destination));
    return Refuse("File creation error - " + Upper(destination));
  }

  std::array<char, 65536> buffer;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // Only a negative count is a failure; 0 is the end of the file, so an empty source copies as
    // an empty file.
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (!WriteAll(out.get(), buffer.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fsync(out.get()) == 0;
  // Close comes before `&& ok` so that it runs even after a failure, and its own error still
  // counts.
  ok = ::close(out.Release()) == 0 && ok;
  if (!ok) {
    ::unlink(to.path.c_str());
    return Refuse("Insufficient disk space");
  }
  return {true, std::string(kOneCopied)};
}

}  // namespace marl
