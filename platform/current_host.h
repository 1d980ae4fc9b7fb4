// The host the program runs on, set by the program's start and reached by every service,
// and the program's one input queue, which the host fills and the keyboard and the mouse
// driver take from.
#pragma once

#include <optional>

#include "platform/input_queue.h"

namespace marl {

class Host;

// Installs `host` and hands it the input queue. A host new to the queue finds it empty; the
// same host installed again (a run after a drop) finds what it left.
void SetCurrentHost(Host& host);
Host& CurrentHost();

InputQueue& Input();
// Reads what the host's machine reported and takes the next key, without waiting.
std::optional<KeyResult> ReadKey();
// The user closed the window, or a signal asked the program to end.
bool CloseRequested();

}  // namespace marl
