#include "platform/text_screen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/current_host.h"
#include "platform/display_pages.h"
#include "platform/errors.h"
#include "platform/font.h"
#include "platform/host.h"

namespace marl {
namespace {

constexpr int kMaxTextColumns = 80;
constexpr std::uint8_t kTextColour = 15;

// No member has an initialiser of its own, so the state starts zero-filled outside the
// program image; StartTextScreen sets it up.
struct TextScreen {
  int columns;
  int row;
  int column;
  // Text modes keep characters; the frame is rendered from them.
  std::array<std::uint8_t, kMaxTextColumns * kTextRows> chars;
  std::array<std::uint8_t, 2 * kPageSize> frame;
};

constinit TextScreen screen{};

void ClearChars() {
  screen.chars.fill(' ');
  screen.row = 1;
  screen.column = 1;
}

void DrawCell(int row, int column, std::uint8_t ch) {
  if (!InGraphicsMode()) {
    screen.chars[static_cast<std::size_t>((row - 1) * screen.columns + column - 1)] = ch;
    MarkAllChanged();
    return;
  }
  BlitGlyph(
      ch, &DrawingPage()[static_cast<std::size_t>((row - 1) * 8 * kScreenWidth + (column - 1) * 8)],
      kScreenWidth, kTextColour);
  MarkDrawn();
}

void ScrollUp() {
  if (InGraphicsMode()) {
    std::uint8_t* const page = DrawingPage().data();
    constexpr int kRowBytes = 8 * kScreenWidth;
    std::memmove(page, page + kRowBytes, static_cast<std::size_t>((kScrollRows - 1) * kRowBytes));
    std::memset(page + (kScrollRows - 1) * kRowBytes, 0, kRowBytes);
    MarkDrawn();
    return;
  }
  const auto width = static_cast<std::size_t>(screen.columns);
  std::memmove(screen.chars.data(), screen.chars.data() + width, (kScrollRows - 1) * width);
  std::memset(screen.chars.data() + (kScrollRows - 1) * width, ' ', width);
  MarkAllChanged();
}

void NewLine() {
  if (screen.row >= kScrollRows) {
    screen.row = kScrollRows;
    ScrollUp();
  } else {
    ++screen.row;
  }
  screen.column = 1;
}

void PutChar(std::uint8_t ch) {
  if (screen.column > screen.columns) NewLine();
  DrawCell(screen.row, screen.column, ch);
  ++screen.column;
}

// Where the text cursor is before a byte of console output.
struct ConsolePlace {
  std::size_t index;
  int row;
  int column;
};

// The first byte of `bytes` whose output can still be seen once all of them are written from
// a cursor on a scrolling row: the one that starts the last full screen of lines, each begun
// by a scroll on a blank row. What comes before it scrolls off (bells aside).
std::optional<ConsolePlace> LastScreenStart(std::string_view bytes, int row, int column) {
  // The line breaks of the last kScrollRows lines, each with the cursor before it.
  std::array<ConsolePlace, kScrollRows> breaks{};
  std::size_t count = 0;
  auto line_break = [&](std::size_t i, int from_column) {
    breaks[count++ % kScrollRows] = {i, row, from_column};
    row = std::min(row + 1, kScrollRows);
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    switch (bytes[i]) {
      case '\r':
        column = 1;
        break;
      case '\n':
        line_break(i, column);
        column = column > screen.columns ? 1 : column;
        break;
      case '\b':
        if (column > 1) --column;
        break;
      case '\a':
        break;
      default:
        if (column > screen.columns) line_break(i, column), column = 1;
        ++column;
    }
  }
  if (count < kScrollRows) return std::nullopt;
  const ConsolePlace first = breaks[count % kScrollRows];
  // Only a break on the last scrolling row scrolls; from then on every one does.
  if (first.row < kScrollRows) return std::nullopt;
  return first;
}

void WriteConsoleByte(char c) {
  switch (c) {
    case '\r':
      screen.column = 1;
      break;
    case '\n': {
      const int column = screen.column;
      NewLine();
      screen.column = column > screen.columns ? 1 : column;
      break;
    }
    case '\b':
      if (screen.column > 1) --screen.column;
      break;
    case '\a':
      CurrentHost().Beep();
      break;
    default:
      PutChar(static_cast<std::uint8_t>(c));
  }
}

}  // namespace

void StartTextScreen() {
  screen.columns = 40;
  screen.row = 1;
  screen.column = 1;
  screen.chars.fill(0);
  screen.frame.fill(0);
}

void ResetTextScreen() {
  screen.columns = 40;
  ClearChars();
}

void SetTextWidth(int columns) {
  if (CurrentMode() != ScreenMode::kText || (columns != 40 && columns != 80))
    RaiseError(kIllegalFunctionCall);
  screen.columns = columns;
  ClearChars();
  MarkAllChanged();
}

void ClearScreen() {
  if (InGraphicsMode()) {
    std::fill(DrawingPage().begin(), DrawingPage().end(), std::uint8_t{0});
    MarkDrawn();
  } else {
    screen.chars.fill(' ');
    MarkAllChanged();
  }
  screen.row = 1;
  screen.column = 1;
}

void SetTextCursor(int row, int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > screen.columns)
    RaiseError(kIllegalFunctionCall);
  screen.row = row;
  screen.column = column;
}

void WriteText(std::string_view text, bool new_line) {
  const int rest = screen.columns - screen.column + 1;
  if (screen.column > 1 && static_cast<int>(text.size()) > rest) NewLine();
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
  if (new_line) NewLine();
}

void WriteConsole(std::string_view bytes) {
  // Below the scrolling rows every byte counts until the first line break.
  while (!bytes.empty() && screen.row > kScrollRows) {
    WriteConsoleByte(bytes.front());
    bytes.remove_prefix(1);
  }
  // Output that scrolls off before it could be seen is not drawn.
  if (const auto start = LastScreenStart(bytes, screen.row, screen.column);
      start && start->index > 0) {
    if (bytes.substr(0, start->index).find('\a') != std::string_view::npos) CurrentHost().Beep();
    bytes.remove_prefix(start->index);
    screen.row = start->row;
    screen.column = start->column;
    MarkDrawn();
  }
  for (char c : bytes) WriteConsoleByte(c);
}

DrawingSnapshot SaveDrawing() {
  DrawingSnapshot snapshot{{}, screen.row, screen.column};
  if (InGraphicsMode()) snapshot.pixels.assign(DrawingPage().begin(), DrawingPage().end());
  return snapshot;
}

void RestoreDrawing(const DrawingSnapshot& snapshot) {
  if (InGraphicsMode() && snapshot.pixels.size() == static_cast<std::size_t>(kPageSize)) {
    std::copy(snapshot.pixels.begin(), snapshot.pixels.end(), DrawingPage().begin());
    MarkDrawn();
  }
  screen.row = snapshot.row;
  screen.column = snapshot.column;
}

int TextRow() {
  return screen.row;
}
int TextColumn() {
  return screen.column;
}
int TextColumns() {
  return screen.columns;
}

std::string TextScreenContents() {
  std::string contents;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line(reinterpret_cast<const char*>(
                         &screen.chars[static_cast<std::size_t>(row * screen.columns)]),
                     static_cast<std::size_t>(screen.columns));
    line.erase(line.find_last_not_of(' ') + 1);
    contents += line;
    contents += '\n';
  }
  contents.erase(contents.find_last_not_of('\n') + 1);
  return contents;
}

Frame TextFrame() {
  const int width = screen.columns * 8;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < screen.columns; ++col) {
      BlitGlyph(screen.chars[static_cast<std::size_t>(row * screen.columns + col)],
                &screen.frame[static_cast<std::size_t>(row * 8 * width + col * 8)],
                static_cast<std::size_t>(width), 7);
    }
  }
  return {width, kScreenHeight,
          std::span<const std::uint8_t>(screen.frame.data(),
                                        static_cast<std::size_t>(width * kScreenHeight))};
}

}  // namespace marl
