/*
 * Sorts a descriptor by the file type fstat reports; a failing fstat counts as not redirected.
 */
#include "platform/streams.h"

#include <sys/stat.h>

namespace marl {

bool IsRedirected(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

}  // namespace marl
