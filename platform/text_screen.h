// The text screen: a grid of 25 rows of characters with a cursor, kept as characters in the
// text modes and drawn into the drawing page in the graphics mode, and the console output
// written at the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace marl {

inline constexpr int kTextRows = 25;
inline constexpr int kScrollRows = 24;

// In the text mode, 40 or 80 columns; gives a cleared screen.
void SetTextWidth(int columns);
void ClearScreen();
void SetTextCursor(int row, int column);
void WriteText(std::string_view text, bool new_line);

// Console output at the text cursor: characters, carriage return, line feed, backspace, bell.
void WriteConsole(std::string_view bytes);

// The drawing page of the graphics mode and the text cursor, kept to be put back after
// something was shown over them for a while.
struct DrawingSnapshot {
  std::vector<std::uint8_t> pixels;
  int row = 1;
  int column = 1;
};
DrawingSnapshot SaveDrawing();
void RestoreDrawing(const DrawingSnapshot& snapshot);

int TextRow();
int TextColumn();
int TextColumns();
// The characters of the text screen, one line per row with trailing blanks removed.
std::string TextScreenContents();

// For the display's own parts.

// No characters, 40 columns, the cursor at the top left.
void StartTextScreen();
// A new mode's screen: 40 columns of blanks, the cursor at the top left.
void ResetTextScreen();
// The text mode's picture of the characters, drawn afresh.
Frame TextFrame();

}  // namespace marl
