// The display's mode and its pages: the pictures of the graphics mode, the one on view, and
// the rows of the picture on view not yet handed to the host.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/frame.h"

namespace marl {

enum class ScreenMode { kStart, kGraphics, kText };

inline constexpr int kPageCount = 2;

ScreenMode CurrentMode();
int DrawPage();
int DisplayPage();
std::span<const std::uint8_t> PagePixels(int page);
void CopyPage(int source, int destination);

// For the display's own parts.

// No mode yet, every page black, page 0 drawn and on view.
void StartPages();
// Takes the mode and the pages to draw on and to view, both valid for it. A new mode starts
// with black pages; gives whether the mode changed.
bool SelectPages(ScreenMode mode, int draw_page, int display_page);
// Back to no mode, as when the program started; the pages keep what they hold.
void LeavePages();

inline bool InGraphicsMode() {
  return CurrentMode() == ScreenMode::kGraphics;
}
std::span<std::uint8_t, kPageSize> DrawingPage();
// The drawing page changed: the picture on view with it, if that is the page on view or the
// screen shows text.
void MarkDrawn();
// Everything on view changed.
void MarkAllChanged();

struct ChangedRows {
  int first;
  int last;
};
// The rows on view that changed since they were last taken, now taken.
std::optional<ChangedRows> TakeChangedRows();

}  // namespace marl
