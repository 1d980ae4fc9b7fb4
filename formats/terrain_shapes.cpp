#include "formats/terrain_shapes.h"

#include <algorithm>

namespace marl::formats {
namespace {

// floor(a / b) for b > 0.
long long FloorDiv(long long a, long long b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The range's columns that lie in a span of `size` columns; empty (first > last) when none.
ColumnRange Cut(ColumnRange range, std::size_t size) {
  return {std::max(range.first, 0), std::min(range.last, static_cast<int>(size) - 1)};
}

std::int16_t Height(long long h) {
  return static_cast<std::int16_t>(h);
}

}  // namespace

ColumnRange RangeOf(int a, int b) {
  return {std::min(a, b), std::max(a, b)};
}

int LineHeight(int x1, int h1, int x2, int h2, int x) {
  if (x1 == x2) return h1;
  long long num = static_cast<long long>(h2 - h1) * (x - x1);
  long long den = x2 - x1;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // num/den rounded half down is the ceiling of num/den - 1/2.
  return h1 + static_cast<int>(FloorDiv(2 * num + den - 1, 2 * den));
}

void DrawLine(std::span<std::int16_t> heights, int x1, int h1, int x2, int h2) {
  const auto cut = Cut(RangeOf(x1, x2), heights.size());
  for (int x = cut.first; x <= cut.last; ++x)
    heights[static_cast<std::size_t>(x)] = Height(LineHeight(x1, h1, x2, h2, x));
}

void Fill(std::span<std::int16_t> heights, ColumnRange range, int height) {
  const auto cut = Cut(range, heights.size());
  for (int x = cut.first; x <= cut.last; ++x) heights[static_cast<std::size_t>(x)] = Height(height);
}

void Ramp(std::span<std::int16_t> heights, ColumnRange range) {
  const auto cut = Cut(range, heights.size());
  if (cut.first > cut.last) return;
  DrawLine(heights, cut.first, heights[static_cast<std::size_t>(cut.first)], cut.last,
           heights[static_cast<std::size_t>(cut.last)]);
}

void Smooth(std::span<std::int16_t> heights, ColumnRange range) {
  const auto cut = Cut(range, heights.size());
  if (cut.last - cut.first < 2) return;
  const std::vector<std::int16_t> before(heights.begin(), heights.end());
  const int size = static_cast<int>(heights.size());
  for (int i = cut.first + 1; i < cut.last; ++i) {
    long long sum = 0;
    long long count = 0;
    for (int j = std::max(i - 2, 0); j <= std::min(i + 2, size - 1); ++j) {
      sum += before[static_cast<std::size_t>(j)];
      ++count;
    }
    // floor(sum / count + 1/2)
    heights[static_cast<std::size_t>(i)] = Height(FloorDiv(2 * sum + count, 2 * count));
  }
}

std::vector<std::int16_t> CopyRange(std::span<const std::int16_t> heights, ColumnRange range) {
  const auto cut = Cut(range, heights.size());
  if (cut.first > cut.last) return {};
  const auto from = heights.begin() + cut.first;
  return {from, from + (cut.last - cut.first + 1)};
}

void Paste(std::span<std::int16_t> heights, int at, std::span<const std::int16_t> piece) {
  const long long size = static_cast<long long>(heights.size());
  for (std::size_t k = 0; k < piece.size(); ++k) {
    const long long x = static_cast<long long>(at) + static_cast<long long>(k);
    if (x >= size) break;
    if (x >= 0) heights[static_cast<std::size_t>(x)] = piece[k];
  }
}

void Mirror(std::span<std::int16_t> heights, ColumnRange range) {
  const auto cut = Cut(range, heights.size());
  if (cut.first >= cut.last) return;
  std::reverse(heights.begin() + cut.first, heights.begin() + cut.last + 1);
}

void Raise(std::span<std::int16_t> heights, ColumnRange range, int by, int low, int high) {
  const auto cut = Cut(range, heights.size());
  for (int x = cut.first; x <= cut.last; ++x) {
    auto& h = heights[static_cast<std::size_t>(x)];
    const long long moved = static_cast<long long>(h) + by;
    if (by > 0 && h < high) h = Height(std::min<long long>(moved, high));
    if (by < 0 && h > low) h = Height(std::max<long long>(moved, low));
  }
}

bool ParseHeightList(std::string_view text, int low, int high, std::size_t most,
                     std::vector<std::int16_t>& heights) {
  heights.clear();
  std::vector<std::int16_t> read;
  auto separator = [](char c) {
    return c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == ',' || c == ';';
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (separator(text[i])) {
      ++i;
      continue;
    }
    const bool negative = text[i] == '-';
    if (negative) ++i;
    long long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
      if (value <= 1'000'000) value = value * 10 + (text[i] - '0');
    if (digits == 0 || (i < text.size() && !separator(text[i]))) return false;
    if (negative) value = -value;
    if (value < low || value > high || read.size() >= most) return false;
    read.push_back(Height(value));
  }
  if (read.empty()) return false;
  heights = std::move(read);
  return true;
}

std::string HeightListText(std::span<const std::int16_t> heights) {
  std::string text;
  for (const auto h : heights) {
    text += std::to_string(h);
    text += '\n';
  }
  return text;
}

}  // namespace marl::formats
