// The program's standard streams as the host machine has them.
#pragma once

namespace marl {

// A stream counts as redirected when it is a regular file, a pipe or a socket; a terminal,
// a device such as /dev/null, or a closed stream does not.
bool IsRedirected(int fd);

}  // namespace marl
