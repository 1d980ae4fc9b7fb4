// The Win32 keyboard as BIOS keys: key-down messages (WM_KEYDOWN, WM_SYSKEYDOWN) give the keys
// without a character and the Ctrl and Alt combinations, character messages (WM_CHAR) the
// printable characters.
#pragma once

#include <optional>

#include "platform/host.h"

namespace marl {

// `virtual_key` is the message's wParam; `ctrl` and `alt` tell which modifiers are held.
// Keys with no code here give nothing.
std::optional<KeyResult> KeyFromKeyDown(unsigned virtual_key, bool ctrl, bool alt);

// `unit` is the UTF-16 unit of a WM_CHAR message. Only printable ASCII typed without Ctrl or
// Alt has a code; Ctrl and Alt together (AltGr) still type their character. Any other
// character typed so gives kScanOtherCharacter (once: the second unit of a pair is nothing).
std::optional<KeyResult> KeyFromChar(unsigned unit, bool ctrl, bool alt);

}  // namespace marl
