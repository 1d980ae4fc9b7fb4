// Running a command through the command interpreter.
#pragma once

#include <string>
#include <string_view>

namespace marl {

inline constexpr std::size_t kMaxCommandLine = 124;

// The interpreter used when COMSPEC is not set.
void SetDefaultInterpreter(std::string path);
// The interpreter COMSPEC names, or the default one.
std::string InterpreterPath();

// Runs the interpreter with the tail "/C " + `command_line` and waits for its end; what it
// writes shows at the text cursor as it comes. Where the host starts no programs the
// interpreter's work is done in this process instead. Returns its exit status, which the editor
// need not look at. A close of the window meanwhile ends the program, Ctrl-Break breaks it.
int RunCommand(std::string_view command_line);

}  // namespace marl
