// The program's standard streams as the host machine has them.
#pragma once

namespace marl {

enum class StreamKind {
  kTerminal,
  kFile,  // a regular file
  kPipe,
  kOther,  // a socket, /dev/null or another device, or closed
};

StreamKind KindOf(int fd);

// Descriptors 0 to 2 that are closed are opened on /dev/null, so that nothing opened later
// takes their place and receives what is meant for a standard stream.
void HoldStandardStreams();

}  // namespace marl
