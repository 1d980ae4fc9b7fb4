// The window's keys as the BIOS keyboard layer reports them.
#pragma once

#include <optional>

#include "platform/host.h"

struct SDL_Keysym;

namespace marl {

// The key result of a key press without a character of its own (function, navigation and
// control keys), or nothing: printable characters arrive as text. The keypad's navigation
// keys with NumLock off give the results of their grey twins; with NumLock on they type
// digits, which arrive as text.
std::optional<KeyResult> KeyOfPress(const SDL_Keysym& key);

}  // namespace marl
