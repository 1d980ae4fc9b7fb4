// The terminal on standard input without line editing or echo, for a wait for one key, and
// never left so: Ctrl-\ (SIGQUIT) puts it back before its default action, Ctrl-Z (SIGTSTP)
// puts it back and stops, and on SIGCONT the raw mode, and with it the wait, comes back.
#pragma once

namespace marl {

// Puts standard input's terminal into raw mode, keeping the mode it had; false when standard
// input is no terminal.
bool EnterRawTerminal();
// Puts back the mode EnterRawTerminal found.
void LeaveRawTerminal();

}  // namespace marl
