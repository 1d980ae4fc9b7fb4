#include "platform/line_drawing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/display_pages.h"

namespace marl {
namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The busiest drawing loops are also built for 32-byte vectors, taken where the processor
// has them.
#define MARL_HAVE_AVX2_PATH 1
bool avx2_allowed = true;
bool HaveAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && avx2_allowed;
}
#endif

// num / den rounded half away from zero, den != 0.
long long RoundDiv(long long num, long long den) {
  if (den < 0) num = -num, den = -den;
  long long q = (2 * std::llabs(num) + den) / (2 * den);
  return num < 0 ? -q : q;
}

// Sets the pixels of a line whose end points are both on the screen. A flat line runs from
// its left end, a steep one (or a single point) from its top end; the pixel j steps along
// lies floor(j * minor / major + 3/4) steps across toward the other end. The quotient is
// carried from step to step, and the set-up avoids branches: terrain lines are short and
// turn every which way.
[[gnu::always_inline]] inline void PlotLine(std::uint8_t* page, int x1, int y1, int x2, int y2,
                                            int colour) {
  const auto c = static_cast<std::uint8_t>(colour);
  const int adx = std::abs(x2 - x1);
  const int ady = std::abs(y2 - y1);
  if (ady == 0) {  // level: one run
    std::memset(page + y1 * kScreenWidth + std::min(x1, x2), c, static_cast<std::size_t>(adx + 1));
    return;
  }
  if (adx <= 1) {
    // Neighbouring columns (every terrain segment): from the top end, the first ceil(ady / 4) rows
    // stay in its column and the rest lie in the other.
    const bool first_on_top = y1 <= y2;
    const int top = first_on_top ? y1 : y2;
    const int top_x = first_on_top ? x1 : x2;
    const int other_x = first_on_top ? x2 : x1;
    std::uint8_t* pixel = page + top * kScreenWidth + top_x;
    const int stay = adx == 0 ? ady + 1 : (ady + 3) / 4;
    int j = 0;
    for (; j < stay; ++j, pixel += kScreenWidth) *pixel = c;
    pixel += other_x - top_x;
    for (; j <= ady; ++j, pixel += kScreenWidth) *pixel = c;
    return;
  }
  const bool steep = ady >= adx;
  const bool first_leads = steep ? y1 <= y2 : x1 <= x2;
  const int sx = first_leads ? x1 : x2;
  const int sy = first_leads ? y1 : y2;
  const int ex = first_leads ? x2 : x1;
  const int ey = first_leads ? y2 : y1;
  const int major = steep ? ady : adx;
  const int minor = steep ? adx : ady;
  const int major_step = steep ? kScreenWidth : 1;
  const int across = steep ? (ex >= sx ? 1 : -1) : (ey >= sy ? kScreenWidth : -kScreenWidth);
  std::uint8_t* pixel = page + sy * kScreenWidth + sx;
  const int denominator = 4 * major;
  const int increment = 4 * minor;
  int remainder = 3 * major;  // of (4 * j * minor + 3 * major) / (4 * major)
  for (int j = 0; j <= major; ++j) {
    *pixel = c;
    pixel += major_step;
    remainder += increment;
    if (remainder >= denominator) {
      remainder -= denominator;
      pixel += across;
    }
  }
}

enum : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

unsigned Outcode(long long x, long long y) {
  unsigned code = 0;
  if (x < 0) code |= kLeft;
  if (x > kScreenWidth - 1) code |= kRight;
  if (y < 0) code |= kTop;
  if (y > kScreenHeight - 1) code |= kBottom;
  return code;
}

// Moves (x, y) along the line to (ox, oy) onto the first edge of `code`, in the order left,
// right, top, bottom. The crossing coordinate itself is rounded half away from zero.
void ClipPoint(long long& x, long long& y, long long ox, long long oy, unsigned code) {
  if (code & (kLeft | kRight)) {
    const long long edge = (code & kLeft) ? 0 : kScreenWidth - 1;
    y = RoundDiv(y * (ox - x) + (oy - y) * (edge - x), ox - x);
    x = edge;
  } else {
    const long long edge = (code & kTop) ? 0 : kScreenHeight - 1;
    x = RoundDiv(x * (oy - y) + (ox - x) * (edge - y), oy - y);
    y = edge;
  }
}

struct Segment {
  bool visible;
  int x1, y1, x2, y2;
};

// Clips the line to the screen: an end point outside moves onto the first edge it crosses
// (left, right, top, bottom) until both are inside; not visible when both lie beyond one
// edge. Kept out of line so that the common case, a line on the screen, stays small.
[[gnu::noinline]] Segment ClipLine(int x1, int y1, int x2, int y2) {
  long long ax = x1, ay = y1, bx = x2, by = y2;
  for (;;) {
    const unsigned ca = Outcode(ax, ay);
    const unsigned cb = Outcode(bx, by);
    if ((ca | cb) == 0) break;
    if (ca & cb) return {false, 0, 0, 0, 0};
    if (ca)
      ClipPoint(ax, ay, bx, by, ca);
    else
      ClipPoint(bx, by, ax, ay, cb);
  }
  return {true, static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx),
          static_cast<int>(by)};
}

// Out of line: inlined into a redraw, a short fill becomes a slow string store.
[[gnu::noinline]] void FillRun(std::uint8_t* at, int colour, std::size_t n) {
  std::memset(at, colour & 0xFF, n);
}

bool OnScreen(int x, int y) {
  return static_cast<unsigned>(x) < unsigned{kScreenWidth} &&
         static_cast<unsigned>(y) < unsigned{kScreenHeight};
}

}  // namespace

void DrawLine(int x1, int y1, int x2, int y2, int colour) {
  if (!InGraphicsMode()) return;
  Segment s{true, x1, y1, x2, y2};
  if (!(OnScreen(x1, y1) && OnScreen(x2, y2))) {
    s = ClipLine(x1, y1, x2, y2);
    if (!s.visible) return;
  }
  PlotLine(DrawingPage().data(), s.x1, s.y1, s.x2, s.y2, colour);
  MarkDrawn();
}

void FillBox(int x1, int y1, int x2, int y2, int colour) {
  if (!InGraphicsMode()) return;
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  if (left > right || top > bottom) return;
  std::uint8_t* const page = DrawingPage().data();
  if (left == 0 && right == kScreenWidth - 1) {  // whole rows: one run
    std::memset(&page[static_cast<std::size_t>(top * kScreenWidth)], colour & 0xFF,
                static_cast<std::size_t>((bottom - top + 1) * kScreenWidth));
  } else {
    for (int y = top; y <= bottom; ++y)
      FillRun(&page[static_cast<std::size_t>(y * kScreenWidth + left)], colour,
              static_cast<std::size_t>(right - left + 1));
  }
  MarkDrawn();
}

namespace {

// The lit rows of each column: rows top .. top + length; none where top is kNoSpan.
constexpr std::uint8_t kNoSpan = 255;
struct ColumnSpans {
  std::array<std::uint8_t, kScreenWidth> top;
  std::array<std::uint8_t, kScreenWidth> length;
};

// Writes the span of every column one pixel at a time, leaving out rows skip_first..
// skip_last.
void StoreSpans(std::uint8_t* page, const ColumnSpans& spans, int skip_first, int skip_last,
                std::uint8_t colour) {
  for (int x = 0; x < kScreenWidth; ++x) {
    const auto i = static_cast<std::size_t>(x);
    if (spans.top[i] == kNoSpan) continue;
    const int top = spans.top[i];
    const int bottom = top + spans.length[i];
    std::uint8_t* pixel = page + top * kScreenWidth + x;
    for (int y = top; y <= std::min(bottom, skip_first - 1); ++y, pixel += kScreenWidth)
      *pixel = colour;
    pixel = page + std::max(top, skip_last + 1) * kScreenWidth + x;
    for (int y = std::max(top, skip_last + 1); y <= bottom; ++y, pixel += kScreenWidth)
      *pixel = colour;
  }
}

// StoreSpans leaving out no row. Most spans are a pixel or two: the second row is written
// either way (with what it holds when the span ends sooner), so that only longer spans loop.
void StoreWholeSpans(std::uint8_t* page, const ColumnSpans& spans, std::uint8_t colour) {
  for (std::size_t x = 0; x < kScreenWidth; ++x) {
    const int top = spans.top[x];
    if (top == kNoSpan) continue;
    const int length = spans.length[x];
    std::uint8_t* pixel = page + top * kScreenWidth + static_cast<int>(x);
    *pixel = colour;
    if (top == kScreenHeight - 1) continue;
    pixel += kScreenWidth;
    *pixel = length >= 1 ? colour : *pixel;
    for (int k = 2; k <= length; ++k) pixel[(k - 1) * kScreenWidth] = colour;
  }
}

// Writes rows first..last whole: `colour` inside a span, `background` elsewhere. Branch-free
// over the row so that the compiler makes a row a few vector operations.
void WriteRows(std::uint8_t* page, const ColumnSpans& spans, int first, int last,
               std::uint8_t background, std::uint8_t colour) {
  for (int y = first; y <= last; ++y) {
    std::uint8_t* row = page + y * kScreenWidth;
    const auto row_number = static_cast<std::uint8_t>(y);
    for (std::size_t x = 0; x < kScreenWidth; ++x) {
      // Unsigned: rows above the span wrap round to large values; a column without a span
      // (top 255) is row + 1 away with length 0.
      const auto from_top = static_cast<std::uint8_t>(row_number - spans.top[x]);
      row[x] = from_top <= spans.length[x] ? colour : background;
    }
  }
}

// The lit rows of every column and a count of them.
struct LitColumns {
  ColumnSpans spans;
  int lit;  // pixels in the spans beyond each one's first
  int top;  // the rows the spans lie in
  int bottom;
  int off_screen;  // points off the screen
};

[[gnu::always_inline]] inline LitColumns FindLitColumns(std::span<const int, kScreenWidth> ys) {
  const auto on_screen = [](int y) { return static_cast<unsigned>(y) < unsigned{kScreenHeight}; };
  // Each column's own point, then what the lines with both ends on the screen add to the
  // columns at their ends, as PlotLine sets them: from the top end the first
  // ceil(rise / 4) rows stay in its column. Every part holds its column's point, so a
  // column's pixels stay one span. Lines with an end off the screen are left to the
  // general path below; they hold their on-screen end points too. Written without branches
  // (masks, min and max) in 16-bit lanes, so that the loops become vector operations.
  using Row16 = std::array<std::int16_t, kScreenWidth>;
  constexpr std::int16_t kNone = kNoSpan;
  Row16 point_lo, point_hi, on;  // on: -1 where the column's point is on the screen, else 0
  int off_screen = 0;
  for (std::size_t x = 0; x < kScreenWidth; ++x) {
    const auto y = static_cast<std::int16_t>(ys[x]);
    const auto mask = static_cast<std::int16_t>(-std::int16_t{on_screen(ys[x])});
    on[x] = mask;
    point_lo[x] = static_cast<std::int16_t>((y & mask) | (kNone & ~mask));
    point_hi[x] = static_cast<std::int16_t>(y | ~mask);
    off_screen += mask + 1;
  }
  Row16 left_lo, left_hi, right_lo, right_hi;  // what the lines starting / ending there add
  left_lo[kScreenWidth - 1] = right_lo[0] = kNone;
  left_hi[kScreenWidth - 1] = right_hi[0] = -1;
  for (std::size_t x = 0; x + 1 < kScreenWidth; ++x) {
    const std::int16_t a = point_lo[x];
    const std::int16_t b = point_lo[x + 1];
    const auto valid = static_cast<std::int16_t>(on[x] & on[x + 1]);
    const auto stay = static_cast<std::int16_t>((std::abs(a - b) + 3) >> 2);
    const auto falls = static_cast<std::int16_t>(-std::int16_t{a < b});
    const auto rises = static_cast<std::int16_t>(-std::int16_t{a > b});
    const auto l_lo = static_cast<std::int16_t>(std::min<int>(a, b + stay));
    const auto l_hi = static_cast<std::int16_t>(a + ((stay - 1) & falls));
    const auto r_lo = static_cast<std::int16_t>(std::min<int>(b, a + stay));
    const auto r_hi = static_cast<std::int16_t>(b + ((stay - 1) & rises));
    left_lo[x] = static_cast<std::int16_t>((l_lo & valid) | (kNone & ~valid));
    left_hi[x] = static_cast<std::int16_t>(l_hi | ~valid);
    right_lo[x + 1] = static_cast<std::int16_t>((r_lo & valid) | (kNone & ~valid));
    right_hi[x + 1] = static_cast<std::int16_t>(r_hi | ~valid);
  }
  LitColumns lit_columns{};
  ColumnSpans& spans = lit_columns.spans;
  int lit = 0;
  int lit_top = kNone;
  int lit_bottom = -1;
  for (std::size_t x = 0; x < kScreenWidth; ++x) {
    const int top = std::min<int>(point_lo[x], std::min<int>(left_lo[x], right_lo[x]));
    const int bottom = std::max<int>(point_hi[x], std::max<int>(left_hi[x], right_hi[x]));
    spans.top[x] = static_cast<std::uint8_t>(top);
    // A column without a span: top 255 and bottom -1, length 0.
    spans.length[x] = static_cast<std::uint8_t>(bottom - top);
    lit += spans.length[x];
    lit_top = std::min(lit_top, top);
    lit_bottom = std::max(lit_bottom, bottom);
  }
  lit_columns.lit = lit;
  lit_columns.top = lit_top;
  lit_columns.bottom = lit_bottom;
  lit_columns.off_screen = off_screen;
  return lit_columns;
}

#ifdef MARL_HAVE_AVX2_PATH
// The same with 32-byte vectors where the processor has them.
__attribute__((target("avx2"))) LitColumns FindLitColumnsAvx2(
    std::span<const int, kScreenWidth> ys) {
  return FindLitColumns(ys);
}
LitColumns FindLitColumnsPlain(std::span<const int, kScreenWidth> ys) {
  return FindLitColumns(ys);
}
#endif

}  // namespace

void FillAndDrawColumnLine(int fill_top, int fill_bottom, int background,
                           std::span<const int, kScreenWidth> ys, int colour) {
  if (!InGraphicsMode()) return;
  const auto c = static_cast<std::uint8_t>(colour);
  const auto bg = static_cast<std::uint8_t>(background);
  fill_top = std::max(fill_top, 0);
  fill_bottom = std::min(fill_bottom, kScreenHeight - 1);
  const auto on_screen = [](int y) { return static_cast<unsigned>(y) < unsigned{kScreenHeight}; };

#ifdef MARL_HAVE_AVX2_PATH
  const LitColumns lit_columns = HaveAvx2() ? FindLitColumnsAvx2(ys) : FindLitColumnsPlain(ys);
#else
  const LitColumns lit_columns = FindLitColumns(ys);
#endif
  const ColumnSpans& spans = lit_columns.spans;
  const int lit = lit_columns.lit;
  const int lit_top = lit_columns.top;
  const int lit_bottom = lit_columns.bottom;
  const int off_screen = lit_columns.off_screen;
  std::array<std::int16_t, kScreenWidth> clipped;
  int clipped_count = 0;
  if (off_screen > 0) {
    for (std::size_t x = 0; x + 1 < kScreenWidth; ++x)
      if (!on_screen(ys[x]) || !on_screen(ys[x + 1]))
        clipped[static_cast<std::size_t>(clipped_count++)] = static_cast<std::int16_t>(x);
  }

  std::uint8_t* const page = DrawingPage().data();
  if (fill_top <= fill_bottom) {
    // Few lit pixels: fill, then one store per pixel. Many (steep ground): each row of the
    // fill written once with its lit pixels.
    const auto fill_rows = static_cast<std::size_t>(fill_bottom - fill_top + 1);
    if (static_cast<std::size_t>(lit) * 8 < fill_rows * kScreenWidth) {
      // The rows with lit pixels filled last, so that they are still in the cache for
      // the stores.
      const int band_top = std::clamp(lit_top, fill_top, fill_bottom + 1);
      const int band_end = std::clamp(lit_bottom + 1, band_top, fill_bottom + 1);
      const auto fill = [&](int first, int end) {
        std::memset(page + first * kScreenWidth, bg,
                    static_cast<std::size_t>((end - first) * kScreenWidth));
      };
      fill(fill_top, band_top);
      fill(band_end, fill_bottom + 1);
      fill(band_top, band_end);
      StoreWholeSpans(page, spans, c);
    } else {
      WriteRows(page, spans, fill_top, fill_bottom, bg, c);
      StoreSpans(page, spans, fill_top, fill_bottom, c);
    }
  } else {
    StoreWholeSpans(page, spans, c);
  }

  for (int i = 0; i < clipped_count; ++i) {
    const auto x = static_cast<std::size_t>(clipped[static_cast<std::size_t>(i)]);
    const Segment s = ClipLine(static_cast<int>(x), ys[x], static_cast<int>(x) + 1, ys[x + 1]);
    if (s.visible) PlotLine(page, s.x1, s.y1, s.x2, s.y2, colour);
  }
  MarkDrawn();
}

namespace {

// The lines of DrawColumnChain, all on the screen, within rows top..bottom.
[[gnu::always_inline]] inline void DrawChainOnScreen(std::uint8_t* page, int left,
                                                     std::span<const int> ys,
                                                     std::span<const int> colours, int top,
                                                     int bottom) {
  const std::size_t lines = colours.size();
  // Each column holds at most two parts: what the line ending there adds (under) and what
  // the line starting there adds (over, drawn later), as PlotLine sets them: from the top
  // end the first ceil(rise / 4) rows stay in its column. The rows they span are then
  // written once each, a column's pixel taken from the last part that covers it.
  struct Part {
    std::array<std::uint8_t, kScreenWidth> top, length, colour;
  };
  // The columns are written in whole 32-byte vectors: those the lines leave out to the
  // left (without parts) are written back as they are.
  const std::size_t columns = lines + 1;
  const std::size_t width =
      std::min<std::size_t>((columns + 31) / 32 * 32, static_cast<std::size_t>(left) + columns);
  const std::size_t pad = width - columns;
  Part under, over;
  for (std::size_t x = 0; x < pad + 1; ++x) {
    under.top[x] = kNoSpan;
    under.length[x] = under.colour[x] = 0;
  }
  for (std::size_t x = 0; x < pad; ++x) {
    over.top[x] = kNoSpan;
    over.length[x] = over.colour[x] = 0;
  }
  over.top[pad + lines] = kNoSpan;
  over.length[pad + lines] = over.colour[pad + lines] = 0;
  // Branch-free, so that the loop becomes vector operations.
  for (std::size_t j = 0; j < lines; ++j) {
    const int a = ys[j];
    const int b = ys[j + 1];
    const int stay = (std::abs(a - b) + 3) >> 2;
    const int falls = -int{a < b};
    const int rises = -int{a > b};
    const int l_lo = std::min(a, b + stay);
    const int r_lo = std::min(b, a + stay);
    const auto c = static_cast<std::uint8_t>(colours[j]);
    over.top[pad + j] = static_cast<std::uint8_t>(l_lo);
    over.length[pad + j] = static_cast<std::uint8_t>(a + ((stay - 1) & falls) - l_lo);
    over.colour[pad + j] = c;
    under.top[pad + j + 1] = static_cast<std::uint8_t>(r_lo);
    under.length[pad + j + 1] = static_cast<std::uint8_t>(b + ((stay - 1) & rises) - r_lo);
    under.colour[pad + j + 1] = c;
  }
  for (int y = top; y <= bottom; ++y) {
    std::uint8_t* row = page + y * kScreenWidth + left - static_cast<int>(pad);
    const auto row_number = static_cast<std::uint8_t>(y);
    for (std::size_t x = 0; x < width; ++x) {
      // Unsigned as in WriteRows: rows above a part wrap round to large values.
      const auto from_under = static_cast<std::uint8_t>(row_number - under.top[x]);
      const auto from_over = static_cast<std::uint8_t>(row_number - over.top[x]);
      const auto in_under = static_cast<std::uint8_t>(-(from_under <= under.length[x]));
      const auto in_over = static_cast<std::uint8_t>(-(from_over <= over.length[x]));
      auto pixel = static_cast<std::uint8_t>((row[x] & ~in_under) | (under.colour[x] & in_under));
      pixel = static_cast<std::uint8_t>((pixel & ~in_over) | (over.colour[x] & in_over));
      row[x] = pixel;
    }
  }
}

#ifdef MARL_HAVE_AVX2_PATH
__attribute__((target("avx2"))) void DrawChainOnScreenAvx2(std::uint8_t* page, int left,
                                                           std::span<const int> ys,
                                                           std::span<const int> colours, int top,
                                                           int bottom) {
  DrawChainOnScreen(page, left, ys, colours, top, bottom);
}
void DrawChainOnScreenPlain(std::uint8_t* page, int left, std::span<const int> ys,
                            std::span<const int> colours, int top, int bottom) {
  DrawChainOnScreen(page, left, ys, colours, top, bottom);
}
#endif

}  // namespace

void DrawColumnChain(int left, std::span<const int> ys, std::span<const int> colours) {
  if (!InGraphicsMode() || ys.empty() || colours.size() + 1 != ys.size()) return;
  const std::size_t lines = colours.size();
  const auto on_screen = [](int y) { return static_cast<unsigned>(y) < unsigned{kScreenHeight}; };
  int top = kScreenHeight;
  int bottom = -1;
  for (const int y : ys) {
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  if (!(left >= 0 && static_cast<std::size_t>(left) + lines < kScreenWidth && on_screen(top) &&
        on_screen(bottom))) {
    for (std::size_t j = 0; j < lines; ++j) {
      const int x = left + static_cast<int>(j);
      DrawLine(x, ys[j], x + 1, ys[j + 1], colours[j]);
    }
    return;
  }

#ifdef MARL_HAVE_AVX2_PATH
  (HaveAvx2() ? DrawChainOnScreenAvx2 : DrawChainOnScreenPlain)(DrawingPage().data(), left, ys,
                                                                colours, top, bottom);
#else
  DrawChainOnScreen(DrawingPage().data(), left, ys, colours, top, bottom);
#endif
  MarkDrawn();
}

void AllowAvx2(bool allowed) {
#ifdef MARL_HAVE_AVX2_PATH
  avx2_allowed = allowed;
#else
  (void)allowed;
#endif
}

}  // namespace marl
