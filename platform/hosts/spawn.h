// Starting a program directly (no shell) with one argument and capturing what it writes: the
// part of running a command that belongs to the machine the program runs on.
#pragma once

#include <string>

#include "platform/host.h"

namespace marl {

// Standard input reads as empty; standard output and standard error come back together.
CommandResult SpawnAndCapture(const std::string& program, const std::string& argument);

}  // namespace marl
