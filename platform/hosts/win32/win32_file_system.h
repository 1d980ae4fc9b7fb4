// The file system of a Win32 machine: wide (Unicode) paths, the file system's own rules for
// case, the real drives, and errors from GetLastError as DOS error numbers.
#pragma once

#include <windows.h>

#include "platform/file_system.h"

namespace marl {

// The error number for a Win32 error code.
int ErrorFromWin32(DWORD error);

}  // namespace marl
