#include "editor/help.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/status.h"
#include "mouse/mouse.h"
#include "platform/display.h"
#include "platform/key_list.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/text_screen.h"

namespace marl {
namespace {

constexpr std::string_view kTitle = "The mouse and the keys";
constexpr std::string_view kFooter = "Any key or click goes back";

void WriteCentred(int row, std::string_view text) {
  SetTextCursor(row, 1 + (TextColumns() - static_cast<int>(text.size())) / 2);
  WriteText(text, false);
}

// A key, or a click: the press and then the release, so that the button does nothing once
// the picture is back.
void WaitKeyOrClick() {
  std::int16_t buttons = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  for (;;) {
    if (!PollKey().empty()) return;
    MouseStatus(buttons, x, y);
    NotePointer(x / 2, y, PointerOverPicture());
    if (buttons != 0) break;
  }
  while (buttons != 0) {
    PollKey();  // keys while the button is held go with the click
    MouseStatus(buttons, x, y);
    NotePointer(x / 2, y, PointerOverPicture());
  }
}

}  // namespace

void ShowHelp() {
  ShowPlainStatus();
  const DrawingSnapshot before = SaveDrawing();
  ClearScreen();
  WriteCentred(kHelpTitleRow, kTitle);
  const bool window = InDesktopWindow();
  int row = kHelpFirstRow;
  for (const KeyEntry& entry : kKeyEntries) {
    if (entry.window_only && !window) continue;
    LayOutKeyEntry(entry, kHelpScreenWidth - kKeyColumnWidth,
                   [&](std::string_view keys, std::string_view action) {
                     std::string text(keys);
                     text.resize(kKeyColumnWidth, ' ');
                     text += action;
                     SetTextCursor(row++, 1);
                     WriteText(text, false);
                   });
  }
  WriteCentred(kHelpFooterRow, kFooter);
  WaitKeyOrClick();
  RestoreDrawing(before);
}

}  // namespace marl
