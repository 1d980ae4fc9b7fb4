// Display services: the start-up display, the 320x200 16-colour graphics mode with two pages
// and the text modes, and the picture on view handed to the host.
#pragma once

#include "platform/display_pages.h"

namespace marl {

inline constexpr int kLeftOut = -1;

// The display as the program found it, on the current host; called once when the program
// starts.
void StartDisplay();

// mode graphics: drawing page and display page (left out: the drawing page).
// mode text: colour switch and page; gives a cleared 40-column text screen.
void SetScreen(ScreenMode mode, int colour_switch, int draw_page, int display_page = kLeftOut);

// Hands the picture on view to the host if it changed since it was last handed over.
void FlushDisplay();
// Puts back the display the program started with.
void RestoreDisplay();

// Whether the picture is in a desktop window, with keys of its own (fullscreen) and a close
// button.
bool InDesktopWindow();

bool DisplayChanged();  // the program has left the start-up display

}  // namespace marl
