// Joined strokes: the columns a fast drag skips between two samples, set on the segment
// between them.
#pragma once

namespace marl {

// The pixel row at column x of the segment from (x1, y1) to (x2, y2): exactly, then rounded
// half up (rows here are never negative). x1 and x2 differ.
constexpr int JoinedRow(int x1, int y1, int x2, int y2, int x) {
  int numerator = y1 * (x2 - x1) + (y2 - y1) * (x - x1);
  int denominator = x2 - x1;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  return (2 * numerator + denominator) / (2 * denominator);
}

}  // namespace marl
