// The browser's keyboard and pointer events as the BIOS keys and pointer states the desktop
// host gives for the same keys and positions.
#pragma once

#include <optional>
#include <string_view>

#include "platform/host.h"

namespace marl {

// A key press by its DOM `key` value ("a", "F2", "ArrowLeft", "Enter") and the Ctrl and Alt
// keys held; nothing for a key without a code. A character outside ASCII gives
// kScanOtherCharacter, which the prompt refuses aloud.
std::optional<KeyResult> WebKey(std::string_view key, bool ctrl, bool alt);

// Keys the page leaves to the browser: those the program ignores at every wait (F5 reloads,
// F11 is full screen, F12 opens the developer tools), and Tab while the main loop waits for
// an event, where the program ignores it and the browser moves the focus on.
bool LeftToBrowser(std::string_view key, bool at_event_wait);

// A position in CSS pixels from the top left of the canvas, fractions and all, whose CSS size
// is `width` by `height`, as the pixel of the 320x200 picture under it (outside it when the
// position is); a position on the edge between two pixels belongs to the right or lower one.
PointerState WebPointer(int buttons, double x, double y, double width, double height);

}  // namespace marl
