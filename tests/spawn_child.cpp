// The program the process tests start: writes its one argument to standard output, then a
// mark to standard error, and ends with status 7 (100 when it did not get exactly one).
// With the argument "wait" it writes "wait", starts a copy of itself with "forever", writes
// "ing" once the copy runs and waits for it; "forever" holds the mutex named kForeverMutex and
// never ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  if (std::strcmp(argv[1], "forever") == 0) {
    CreateMutexW(nullptr, FALSE, L"marledit-spawn-child-forever");
    for (;;) Sleep(1000);
  }
  std::fputs(argv[1], stdout);
  std::fflush(stdout);
  if (std::strcmp(argv[1], "wait") == 0) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t line[] = L"spawn_child forever";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
      return 101;
    // Once the copy holds its mutex, the caller may stop this one.
    for (int i = 0; i < 500; ++i) {
      const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"marledit-spawn-child-forever");
      if (mutex) {
        CloseHandle(mutex);
        std::fputs("ing", stdout);
        std::fflush(stdout);
        break;
      }
      Sleep(10);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    return 102;
  }
  std::fputs("|err", stderr);
  return 7;
}
