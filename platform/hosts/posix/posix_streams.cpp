#include "platform/hosts/posix/posix_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/standard_output.h"

namespace marl {

StreamKind KindOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return StreamKind::kOther;
  if (isatty(fd)) return StreamKind::kTerminal;
  if (S_ISREG(st.st_mode)) return StreamKind::kFile;
  if (S_ISFIFO(st.st_mode)) return StreamKind::kPipe;
  return StreamKind::kOther;
}

void HoldStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free descriptor is this one; it stays open for the whole run.
    const int held = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

bool WriteStandardOutput(std::string_view text, std::string& cause) {
  // A reader that has gone makes the write fail, instead of ending the program unheard.
  std::signal(SIGPIPE, SIG_IGN);
  errno = 0;
  const bool all = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && all && !std::ferror(stdout)) return true;
  cause = std::strerror(errno != 0 ? errno : EIO);
  return false;
}

}  // namespace marl
