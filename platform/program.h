// Program services: the start. The end, the end after an error and standard output are in
// program_end.h, below the keyboard that ends the program at a close.
#pragma once

#include <functional>

#include "platform/editor_options.h"
#include "platform/program_end.h"

namespace marl {

class Host;

// Starts the platform over `host` with the user's `options`, runs `body` and ends the
// program; returns the exit status. Every error that reaches this point ends in the fatal
// report.
int RunProgram(Host& host, const std::function<void()>& body, const EditorOptions& options = {});

// The options the program runs with: those it was started with, until the user changes them
// while it runs (the page's controls).
const EditorOptions& CurrentOptions();
void SetCurrentOptions(const EditorOptions& options);

}  // namespace marl
