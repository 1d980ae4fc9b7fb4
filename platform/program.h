// Program services: the start. The end, the end after an error and standard output are in
// program_end.h, below the keyboard that ends the program at a close.
#pragma once

#include <functional>

#include "platform/program_end.h"

namespace marl {

class Host;

// Starts the platform over `host`, runs `body` and ends the program; returns the exit
// status. Every error that reaches this point ends in the fatal report.
int RunProgram(Host& host, const std::function<void()>& body);

// The user's choice that a drag of the left button sets the columns between two samples too.
bool StrokesJoined();

}  // namespace marl
