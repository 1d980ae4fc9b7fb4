// Running a command through the command interpreter.
#pragma once

#include <string>
#include <string_view>

namespace marl {

inline constexpr std::size_t kMaxCommandLine = 124;

// What RunCommand gives when the interpreter is not where it must be (Windows, where it is
// always marlcmd.exe beside the program).
inline constexpr int kInterpreterMissing = -1;

// The interpreter used when COMSPEC is not set.
void SetDefaultInterpreter(std::string path);
// The interpreter COMSPEC names, or the default one.
std::string InterpreterPath();
// Its file name alone, as a message names it.
std::string InterpreterName();

// Runs the interpreter with the tail "/C " + `command_line` and waits for its end; what it
// writes shows at the text cursor as it comes. Where the host starts no programs the
// interpreter's work is done in this process instead. Returns its exit status (0 when it
// copied). A close of the window meanwhile ends the program; Ctrl-Break stops the interpreter,
// and the command then counts as failed.
int RunCommand(std::string_view command_line);

}  // namespace marl
