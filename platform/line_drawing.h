// Drawing on the drawing page of the graphics mode: lines clipped to the screen, filled boxes,
// and the lines from column to column that make the terrain, with their fast path.
#pragma once

#include <span>

#include "platform/frame.h"

namespace marl {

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
// The busiest drawing loops use 32-byte vectors where the processor has them; off, they run
// as built for every x86-64 processor (same pixels).
void AllowAvx2(bool allowed);

}  // namespace marl
