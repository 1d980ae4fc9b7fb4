/*
 * Runs a program with one argument, waits for it to end and returns its exit status, with stdout
 * and stderr merged in one string. SpawnAndCapture converts both names to UTF-16, has
 * CommandLineOf build the command line, and reads the pipe until its write ends are closed. The
 * pipe is drained before the wait, because a child blocked on a full pipe would never exit.
 */
#include "platform/hosts/win32_spawn.h"

#include <windows.h>

#include <array>

#include "platform/hosts/spawn.h"
#include "platform/hosts/win32_handle.h"

namespace marl {

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::wstring QuotedArgument(std::wstring_view argument) {
  // An empty argument needs quotes too, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  // Backslashes are literal unless a quote follows them: before a quote (the argument's own
  // or the closing one) each is doubled.
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Two backslashes before a quote become 2 * 2 + 1 = 5: four that parse back to two, and one
    // that escapes the quote.
    if (c == L'"') backslashes = 2 * backslashes + 1;
    quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Without the doubling, a trailing backslash would escape the closing quote.
  quoted.append(2 * backslashes, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring CommandLineOf(std::wstring_view program, std::wstring_view argument) {
  // The program's name is read up to the closing quote, without escapes; Windows names
  // cannot hold a quote.
  return L"\"" + std::wstring(program) + L"\" " + QuotedArgument(argument);
}

CommandResult SpawnAndCapture(const std::string& program, const std::string& argument) {
  CommandResult result;
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_handle = nullptr;
  HANDLE write_handle = nullptr;
  if (!CreatePipe(&read_handle, &write_handle, &inherited, 0)) {
    result.out_of_memory = GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
    return result;
  }
  UniqueHandle read_end(read_handle);
  UniqueHandle write_end(write_handle);
  // The pipe was made with both ends inheritable; the child should get only the write end.
  SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
  UniqueHandle no_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = no_input.get();
  startup.hStdOutput = write_end.get();
  startup.hStdError = write_end.get();
  const std::wstring application = WideFromUtf8(program);
  // CreateProcessW may modify this buffer, so the string is not const.
  std::wstring command_line = CommandLineOf(application, WideFromUtf8(argument));
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr,
                                      TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  // Read at once, before the Close calls can change the last error.
  const DWORD error = GetLastError();
  // While this process holds a write end, the read loop below would never see the end of the pipe.
  write_end.Close();
  no_input.Close();
  if (!started) {
    result.out_of_memory = error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY;
    return result;
  }
  UniqueHandle process_handle(process.hProcess);
  UniqueHandle thread_handle(process.hThread);
  result.started = true;

  std::array<char, 4096> buffer;
  DWORD n = 0;
  // ReadFile fails once the last write end closes, which is the normal way out; a process that
  // inherited the handle and outlives the child keeps the loop going.
  while (ReadFile(read_end.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) &&
         n > 0)
    result.output.append(buffer.data(), n);
  WaitForSingleObject(process_handle.get(), INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process_handle.get(), &status);
  result.exit_status = static_cast<int>(status);
  return result;
}

}  // namespace marl
