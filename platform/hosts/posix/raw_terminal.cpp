/*
 * Switches the terminal on descriptor 0 between its saved mode and a raw copy of it. Both modes,
 * the earlier signal actions and the active flag are file-level variables, since the signal
 * handlers receive nothing but the signal number.
 */
#include "platform/hosts/posix/raw_terminal.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace marl {
namespace {

termios saved{};
termios raw{};
volatile std::sig_atomic_t active = 0;
struct sigaction previous_quit {};
struct sigaction previous_stop {};

void Install();

extern "C" void OnQuit(int signal) {
  if (active) tcsetattr(0, TCSANOW, &saved);
  // SIGQUIT is blocked while its own handler runs, so the raise below stays pending until the
  // return and then meets the action put back here.
  sigaction(signal, &previous_quit, nullptr);
  raise(signal);  // the default action, or whatever was there before
}

extern "C" void OnStop(int signal) {
  if (active) tcsetattr(0, TCSANOW, &saved);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal, &stop, nullptr);
  // SIGTSTP is blocked inside its handler; without this the raise would stay pending past Install
  // and run OnStop again instead of stopping.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);  // stops here until SIGCONT
  Install();
  if (active) tcsetattr(0, TCSANOW, &raw);
}

void Install() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = OnQuit;
  sigaction(SIGQUIT, &action, nullptr);
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace

bool EnterRawTerminal() {
  if (active) return true;
  if (!isatty(0) || tcgetattr(0, &saved) != 0) return false;
  raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // With both at 0 a read returns at once, with no bytes when no key is waiting.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  sigaction(SIGQUIT, nullptr, &previous_quit);
  sigaction(SIGTSTP, nullptr, &previous_stop);
  // Set before the handlers go in, so that a signal arriving during the switch already restores
  // the saved mode.
  active = 1;
  // A signal ignored at start (a shell without job control) stays ignored.
  if (previous_quit.sa_handler != SIG_IGN || previous_stop.sa_handler != SIG_IGN) Install();
  if (previous_quit.sa_handler == SIG_IGN) sigaction(SIGQUIT, &previous_quit, nullptr);
  if (previous_stop.sa_handler == SIG_IGN) sigaction(SIGTSTP, &previous_stop, nullptr);
  tcsetattr(0, TCSANOW, &raw);
  return true;
}

void LeaveRawTerminal() {
  if (!active) return;
  tcsetattr(0, TCSANOW, &saved);
  active = 0;
  sigaction(SIGQUIT, &previous_quit, nullptr);
  sigaction(SIGTSTP, &previous_stop, nullptr);
}

}  // namespace marl
