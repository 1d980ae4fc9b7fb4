/*
 * Gives a process that lacks standard streams those of its parent's console, and classifies, reads
 * and writes raw handles. AttachParentConsole changes the process-wide standard handles and the C
 * streams together, so GetStdHandle and stdio both reach the console afterwards. ReadByte and
 * WriteAll work straight on a handle, while WriteStandardOutput goes through the buffered stdout.
 */
#include "platform/hosts/win32/win32_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/standard_output.h"

namespace marl {
namespace {

bool Missing(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// The console's own device for one standard stream; it stays open for the whole run, like
// any standard handle.
void UseConsoleFor(DWORD which, const wchar_t* device, const char* c_name, FILE* c_stream) {
  if (!Missing(which)) return;
  const HANDLE handle =
      CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  SetStdHandle(which, handle);
  // SetStdHandle leaves the C runtime's streams as they were, so the matching one is reopened on
  // the device too.
  std::freopen(c_name, which == STD_INPUT_HANDLE ? "r" : "w", c_stream);
}

}  // namespace

void AttachParentConsole() {
  if (!Missing(STD_INPUT_HANDLE) && !Missing(STD_OUTPUT_HANDLE) && !Missing(STD_ERROR_HANDLE))
    return;
  // Has to come before the opens below: CONIN$ and CONOUT$ lead nowhere until the process has a
  // console.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  UseConsoleFor(STD_INPUT_HANDLE, L"CONIN$", "CONIN$", stdin);
  UseConsoleFor(STD_OUTPUT_HANDLE, L"CONOUT$", "CONOUT$", stdout);
  UseConsoleFor(STD_ERROR_HANDLE, L"CONOUT$", "CONOUT$", stderr);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool IsRedirected(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  // The console and NUL both report FILE_TYPE_CHAR, which keeps them out.
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

std::optional<std::uint8_t> ReadByte(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::uint8_t byte = 0;
  DWORD n = 0;
  // At the end of a file ReadFile succeeds with n at 0; on a pipe whose writer has closed it
  // fails.
  if (!ReadFile(handle, &byte, 1, &n, nullptr) || n != 1) return std::nullopt;
  return byte;
}

void WriteAll(HANDLE handle, std::string_view bytes) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD n = 0;
    // A call may take only part of the bytes, so the rest goes round again; stopping at 0 avoids
    // an endless loop.
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0)
      return;
    bytes.remove_prefix(n);
  }
}

bool WriteStandardOutput(std::string_view text, std::string& cause) {
  errno = 0;
  const bool all = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fwrite may only have filled the buffer, so a full device can first show at the flush. The
  // flush runs even after a short fwrite, and the error flag also reports an earlier failure
  // nobody cleared.
  if (std::fflush(stdout) == 0 && all && !std::ferror(stdout)) return true;
  cause = std::strerror(errno != 0 ? errno : EIO);
  return false;
}

}  // namespace marl
