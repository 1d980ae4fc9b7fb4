#include "platform/hosts/posix/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace marl {
namespace {

volatile std::sig_atomic_t end_signal = 0;
int wake_read = -1;
int wake_write = -1;

extern "C" void NoteEndSignal(int signal) {
  if (end_signal == 0) end_signal = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_write, &byte, 1);
}

}  // namespace

void CatchEndSignals() {
  if (wake_read >= 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wake_read = fds[0];
  wake_write = fds[1];
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a blocking call returns and its caller looks
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // A signal ignored at start (nohup, a background job) stays ignored.
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int EndSignal() {
  return end_signal;
}

int EndSignalFd() {
  return wake_read;
}

}  // namespace marl
