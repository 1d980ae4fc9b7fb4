// Running a command through the command interpreter.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace marl {

inline constexpr std::size_t kMaxCommandLine = 124;

// The interpreter used when COMSPEC is not set.
void SetDefaultInterpreter(std::string path);
// The interpreter COMSPEC names, or the default one.
std::string InterpreterPath();

// Runs the interpreter with the tail "/C " + `command_line` and waits for it; what it writes
// shows at the text cursor. Returns its exit status, which the editor need not look at.
int RunCommand(std::string_view command_line);

// Starts `program` directly with `argument` as its one argument, captures its standard
// output and standard error together and waits for it.
CommandResult SpawnAndCapture(const std::string& program, const std::string& argument);

}  // namespace marl
