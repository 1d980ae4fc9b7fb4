// The keyboard's own waits, below the program's end, which waits for the report's key.
#pragma once

#include <optional>
#include <string>

namespace marl {

// Takes every key waiting at the keyboard.
void DiscardTypedAhead();
// Waits for one key at the keyboard and takes it, without echo. Standard input is not read
// and the close question is not asked: any key the keyboard gives counts, and so does a
// close of the window.
void WaitAnyKey();
// WaitAnyKey that also ends at a drop onto the window, which it gives (the host's TakeDrop).
std::optional<std::string> WaitAnyKeyOrDrop();

}  // namespace marl
