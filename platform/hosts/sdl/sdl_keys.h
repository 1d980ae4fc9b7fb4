// The window's keys as the BIOS keyboard layer reports them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/host.h"

struct SDL_Keysym;

namespace marl {

// The key result of a key press without a character of its own (function, navigation and
// control keys), or nothing: printable characters arrive as text. The keypad's navigation
// keys with NumLock off give the results of their grey twins; with NumLock on they type
// digits, which arrive as text.
std::optional<KeyResult> KeyOfPress(const SDL_Keysym& key);

// The keys of text typed (SDL's UTF-8): a printable ASCII character as itself, any other
// character as kScanOtherCharacter, control characters (which come as key presses) as
// nothing.
std::vector<KeyResult> KeysOfText(std::string_view text);

}  // namespace marl
