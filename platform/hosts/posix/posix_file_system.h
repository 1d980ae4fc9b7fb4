// The file system of a POSIX machine (and of the browser build's emulated one).
#pragma once

#include "platform/file_system.h"

namespace marl {

// The error number for an errno value.
int ErrorFromErrno(int error);

}  // namespace marl
