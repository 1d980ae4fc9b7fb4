#include "editor/help.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
constexpr std::string_view kNextFooter = "Any key or click: the next page";
constexpr std::string_view kLastFooter = "Any key or click goes back";
constexpr int kRowsPerPage = kHelpFooterRow - 1 - kHelpFirstRow;

// The lines of an entry on this screen.
int LinesOf(const KeyEntry& entry) {
  int lines = 0;
  LayOutKeyEntry(entry, kHelpScreenWidth - kKeyColumnWidth,
                 [&](std::string_view, std::string_view) { ++lines; });
  return lines;
}

// The pages' first entries, in pages of at most kRowsPerPage rows, a page never ending inside
// an entry's lines; the entries past the last page's end the list.
std::vector<std::size_t> PageStarts(bool window) {
  std::vector<std::size_t> starts{0};
  int rows = 0;
  for (std::size_t i = 0; i < kKeyEntries.size(); ++i) {
    if (kKeyEntries[i].window_only && !window) continue;
    const int lines = LinesOf(kKeyEntries[i]);
    if (rows + lines > kRowsPerPage) {
      starts.push_back(i);
      rows = 0;
    }
    rows += lines;
  }
  starts.push_back(kKeyEntries.size());
  return starts;
}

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
  const bool window = InDesktopWindow();
  const auto starts = PageStarts(window);
  const std::size_t pages = starts.size() - 1;
  for (std::size_t page = 0; page < pages; ++page) {
    ClearScreen();
    std::string title(kTitle);
    if (pages > 1) title += " (" + std::to_string(page + 1) + "/" + std::to_string(pages) + ")";
    WriteCentred(kHelpTitleRow, title);
    int row = kHelpFirstRow;
    for (std::size_t i = starts[page]; i < starts[page + 1]; ++i) {
      if (kKeyEntries[i].window_only && !window) continue;
      LayOutKeyEntry(kKeyEntries[i], kHelpScreenWidth - kKeyColumnWidth,
                     [&](std::string_view keys, std::string_view action) {
                       std::string text(keys);
                       text.resize(kKeyColumnWidth, ' ');
                       text += action;
                       SetTextCursor(row++, 1);
                       WriteText(text, false);
                     });
    }
    WriteCentred(kHelpFooterRow, page + 1 < pages ? kNextFooter : kLastFooter);
    WaitKeyOrClick();
  }
  RestoreDrawing(before);
}

}  // namespace marl
