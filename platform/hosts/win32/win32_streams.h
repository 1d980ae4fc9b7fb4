// The program's standard streams on Win32. A GUI program gets no console of its own: started
// from a console window it borrows that window's console for the streams that were not
// redirected; started from the desktop it has none and its streams are closed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace marl {

void AttachParentConsole();

bool IsConsole(HANDLE handle);
// A file or a pipe; a console, the NUL device or a closed stream is not redirected.
bool IsRedirected(HANDLE handle);

// One byte, or nullopt at the end of the stream (or when there is none).
std::optional<std::uint8_t> ReadByte(HANDLE handle);
void WriteAll(HANDLE handle, std::string_view bytes);

}  // namespace marl
