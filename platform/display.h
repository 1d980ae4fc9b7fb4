// Display services: the 320x200 16-colour graphics mode with two pages, the text grid laid
// over it, and the text modes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"

namespace marl {

class Host;

enum class ScreenMode { kStart, kGraphics, kText };

inline constexpr int kLeftOut = -1;
inline constexpr int kPageCount = 2;
inline constexpr int kTextRows = 25;
inline constexpr int kScrollRows = 24;

// The display as the program found it, on the current host; called once when the program
// starts.
void StartDisplay();

// mode graphics: drawing page and display page (left out: the drawing page).
// mode text: colour switch and page; gives a cleared 40-column text screen.
void SetScreen(ScreenMode mode, int colour_switch, int draw_page, int display_page = kLeftOut);
void SetTextWidth(int columns);
void DrawLine(int x1, int y1, int x2, int y2, int colour);
void FillBox(int x1, int y1, int x2, int y2, int colour);
// A line through one point in every column: fills rows `fill_top`..`fill_bottom` with
// `background`, then draws the point (0, ys[0]) and the line from (x, ys[x]) to
// (x + 1, ys[x + 1]) for every x, in `colour`. The pixels are those of FillBox and of DrawLine
// for each of those lines; they are written in the order that suits the memory.
void FillAndDrawColumnLine(int fill_top, int fill_bottom, int background,
                           std::span<const int, kScreenWidth> ys, int colour);
// Lines from (left + j, ys[j]) to (left + j + 1, ys[j + 1]) in colours[j], one after the
// other (ys holds one point more than colours): the pixels DrawLine gives them in that order.
void DrawColumnChain(int left, std::span<const int> ys, std::span<const int> colours);
void CopyPage(int source, int destination);
// The busiest drawing loops use 32-byte vectors where the processor has them; off, they run
// as built for every x86-64 processor (same pixels).
void AllowAvx2(bool allowed);
void ClearScreen();
void SetTextCursor(int row, int column);
void WriteText(std::string_view text, bool new_line);

// The drawing page of the graphics mode and the text cursor, kept to be put back after
// something was shown over them for a while.
struct DrawingSnapshot {
  std::vector<std::uint8_t> pixels;
  int row = 1;
  int column = 1;
};
DrawingSnapshot SaveDrawing();
void RestoreDrawing(const DrawingSnapshot& snapshot);

// Console output at the text cursor: characters, carriage return, line feed, backspace, bell.
void WriteConsole(std::string_view bytes);

// Hands the picture on view to the host if it changed since it was last handed over.
void FlushDisplay();
// Puts back the display the program started with.
void RestoreDisplay();

// Whether the picture is in a desktop window, with keys of its own (fullscreen) and a close
// button.
bool InDesktopWindow();

ScreenMode CurrentMode();
bool DisplayChanged();  // the program has left the start-up display
int TextRow();
int TextColumn();
int TextColumns();
int DrawPage();
int DisplayPage();
std::span<const std::uint8_t> PagePixels(int page);
// The characters of the text screen, one line per row with trailing blanks removed.
std::string TextScreenContents();

}  // namespace marl
