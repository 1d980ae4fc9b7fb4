// Exact shapes over a range of columns: lines, flats, ramps, smoothing, copies, mirrors and
// raising, one rule each, for the editor, the page and marlterrain alike. The heights are
// any span of columns (the editor's 3000, or a part in a test); each operation cuts its
// columns to the span and leaves every other column as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marl::formats {

// A range of columns, both ends included, first <= last.
struct ColumnRange {
  int first = 0;
  int last = 0;
};
ColumnRange RangeOf(int a, int b);  // either order

// The straight line's height at column x between (x1, h1) and (x2, h2):
// h1 + (h2 - h1)(x - x1)/(x2 - x1) rounded half down, in integers; h1 when x1 == x2.
int LineHeight(int x1, int h1, int x2, int h2, int x);
// Sets columns min(x1, x2)..max(x1, x2) on that line (cut to the span's columns).
void DrawLine(std::span<std::int16_t> heights, int x1, int h1, int x2, int h2);
void Fill(std::span<std::int16_t> heights, ColumnRange range, int height);
// The range becomes the straight line between its end columns' heights (of the range as cut
// to the span).
void Ramp(std::span<std::int16_t> heights, ColumnRange range);
// One pass: every column strictly inside the range becomes the mean of the five columns
// centred on it (those of them within the span, neighbours outside the range included),
// taken from the heights before the pass and rounded half up. A range of one or two columns
// does not change.
void Smooth(std::span<std::int16_t> heights, ColumnRange range);
std::vector<std::int16_t> CopyRange(std::span<const std::int16_t> heights, ColumnRange range);
// Puts `piece` with its first height at column `at`, cut at the span's last column.
void Paste(std::span<std::int16_t> heights, int at, std::span<const std::int16_t> piece);
// The range left to right.
void Mirror(std::span<std::int16_t> heights, ColumnRange range);
// Adds `by` to every column of the range, never moving a column out of [low, high] nor
// further from it (a column at or above high is not raised, at or below low not lowered).
void Raise(std::span<std::int16_t> heights, ColumnRange range, int by, int low, int high);

// Parses clipboard text: whole numbers in [low, high] separated by line ends, blanks, commas
// or semicolons, at most `most`; false (and an empty result) on anything else, an empty text
// included.
bool ParseHeightList(std::string_view text, int low, int high, std::size_t most,
                     std::vector<std::int16_t>& heights);
std::string HeightListText(std::span<const std::int16_t> heights);  // one a line

}  // namespace marl::formats
