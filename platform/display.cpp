/*
 * Tracks whether the host's display has been opened and passes it the changed picture. SetScreen
 * checks its arguments, opens the display if needed and selects the pages; FlushDisplay then hands
 * over what changed since the last flush. RestoreDisplay undoes the opening, so a later SetScreen
 * opens the display again.
 */
#include "platform/display.h"

#include "platform/current_host.h"
#include "platform/errors.h"
#include "platform/host.h"
#include "platform/text_screen.h"

namespace marl {
namespace {

// Whether the program has left the start-up display.
bool changed = false;

}  // namespace

void StartDisplay() {
  changed = false;
  StartPages();
  StartTextScreen();
}

void SetScreen(ScreenMode mode, int colour_switch, int draw_page, int display_page) {
  (void)colour_switch;
  if (display_page == kLeftOut) display_page = draw_page;
  if (mode == ScreenMode::kGraphics) {
    if (draw_page < 0 || draw_page >= kPageCount || display_page < 0 || display_page >= kPageCount)
      RaiseError(kIllegalFunctionCall);
  } else if (mode != ScreenMode::kText || draw_page != 0 || display_page != 0) {
    RaiseError(kIllegalFunctionCall);
  }
  if (!changed) {
    if (!CurrentHost().OpenDisplay()) RaiseError(kIllegalFunctionCall);
    // Set only after OpenDisplay succeeds, so after a refusal the next call tries again and
    // RestoreDisplay has nothing to undo.
    changed = true;
  }
  if (SelectPages(mode, draw_page, display_page)) ResetTextScreen();
}

void FlushDisplay() {
  if (CurrentMode() == ScreenMode::kStart) return;
  const auto rows = TakeChangedRows();
  if (!rows) return;
  if (InGraphicsMode()) {
    CurrentHost().Present(
        {kScreenWidth, kScreenHeight, PagePixels(DisplayPage()), rows->first, rows->last});
    return;
  }
  CurrentHost().Present(TextFrame());
}

bool InDesktopWindow() {
  return CurrentHost().IsDesktopWindow();
}

void RestoreDisplay() {
  if (!changed) return;
  CurrentHost().RestoreDisplay();
  LeavePages();
  changed = false;
}

bool DisplayChanged() {
  return changed;
}

}  // namespace marl
