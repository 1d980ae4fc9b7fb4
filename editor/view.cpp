#include "editor/view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "editor/layout.h"
#include "editor/state.h"
#include "mouse/mouse.h"
#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/line_drawing.h"

namespace marl {
namespace {

constexpr int kBlack = 0;
constexpr int kDarkGrey = 8;
constexpr int kLightCyan = 11;
constexpr int kMagenta = 13;
constexpr int kWhite = 15;

int H(int column) {
  return Heights[static_cast<std::size_t>(column)];
}

constexpr int kBlocks = kColumns / kBlockWidth;
using Sums = std::array<int, kBlocks>;

// The sum of the heights of every block of the overview.
Sums BlockSums() {
  Sums sums;
  std::size_t b = 0;
#ifdef __SSE2__
  // Four blocks (80 heights, ten vectors) at a time: each vector becomes four sums of
  // neighbouring pairs, a block's ten pairs are added up, and the four blocks' lanes are
  // folded into one vector of four sums.
  static_assert(kBlockWidth == 20);
  const __m128i ones = _mm_set1_epi16(1);
  const auto* in = reinterpret_cast<const __m128i*>(Heights.data());
  for (; b + 4 <= kBlocks; b += 4, in += 10) {
    __m128i m[10];
    for (int i = 0; i < 10; ++i) m[i] = _mm_madd_epi16(_mm_loadu_si128(in + i), ones);
    const __m128i high2 = _mm_unpackhi_epi64(m[2], _mm_setzero_si128());
    const __m128i high7 = _mm_unpackhi_epi64(m[7], _mm_setzero_si128());
    const __m128i a0 = _mm_add_epi32(_mm_add_epi32(m[0], m[1]), _mm_move_epi64(m[2]));
    const __m128i a1 = _mm_add_epi32(_mm_add_epi32(m[3], m[4]), high2);
    const __m128i a2 = _mm_add_epi32(_mm_add_epi32(m[5], m[6]), _mm_move_epi64(m[7]));
    const __m128i a3 = _mm_add_epi32(_mm_add_epi32(m[8], m[9]), high7);
    const __m128i t0 = _mm_add_epi32(_mm_unpacklo_epi32(a0, a1), _mm_unpackhi_epi32(a0, a1));
    const __m128i t1 = _mm_add_epi32(_mm_unpacklo_epi32(a2, a3), _mm_unpackhi_epi32(a2, a3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums.data() + b),
                     _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1)));
  }
#endif
  for (; b < kBlocks; ++b) {
    int sum = 0;
    for (std::size_t c = 0; c < kBlockWidth; ++c) sum += Heights[b * kBlockWidth + c];
    sums[b] = sum;
  }
  return sums;
}

// The reference terrain as a line by the ground's rule, kept inside the main view's box:
// whatever it drew below the box is put back as it was.
void DrawReference(const HeightArray& reference, int view_left) {
  std::array<int, kScreenWidth> ys;
  for (int x = 0; x < kScreenWidth; ++x)
    ys[static_cast<std::size_t>(x)] =
        RowOfHeight(reference[static_cast<std::size_t>(view_left + x)]);
  std::array<int, kScreenWidth - 1> colours;
  colours.fill(kDarkGrey);
  std::uint8_t* const page = DrawingPage().data();
  const std::size_t below = (kViewLastRow + 1) * kScreenWidth;
  std::array<std::uint8_t, kScreenWidth * kScreenHeight - (kViewLastRow + 1) * kScreenWidth> kept;
  std::copy(page + below, page + kScreenWidth * kScreenHeight, kept.begin());
  DrawColumnChain(0, ys, colours);
  std::copy(kept.begin(), kept.end(), page + below);
}

// Each end of the range that lies in the view, as a line down the rows a click edits.
void DrawRangeEnds(const RangeEnds& range, int view_left) {
  for (const int end : {range.first, range.last}) {
    const int x = end - view_left;
    if (x >= 0 && x <= kRightColumn) DrawLine(x, 0, x, kViewLastRow - 1, kLightCyan);
  }
}

}  // namespace

// Every call below is inlined (across files too, in release builds): a redraw is hundreds
// of line calls.
[[gnu::flatten]] void DrawView(std::int16_t& view_left) {
  SetScreen(ScreenMode::kGraphics, kLeftOut, 1, 0);
  if (view_left > kMaxViewLeft) view_left = kMaxViewLeft;
  if (view_left < 0) view_left = 0;

  // The main view cleared, the separator, and the ground as a line from each column to the
  // next. The separator lies outside the cleared rows, so it may come first.
  DrawLine(0, kSeparatorRow, kRightColumn, kSeparatorRow, kWhite);
  std::array<int, kScreenWidth> ground;
  for (int x = 0; x < kScreenWidth; ++x)
    ground[static_cast<std::size_t>(x)] = RowOfHeight(H(view_left + x));
  if (Reference || Range) {
    // What lies under the ground comes between the clearing and the ground.
    FillBox(0, 0, kRightColumn, kViewLastRow, kBlack);
    if (Reference) DrawReference(*Reference, view_left);
    if (Range) DrawRangeEnds(*Range, view_left);
    std::array<int, kScreenWidth - 1> colours;
    colours.fill(kWhite);
    DrawColumnChain(0, ground, colours);
  } else {
    FillAndDrawColumnLine(0, kViewLastRow, kBlack, ground, kWhite);
  }

  FillBox(kOverviewLeft, kOverviewTop, kRightColumn, kBottomRow, kBlack);
  DrawLine(kOverviewLeft, kOverviewEdgeTop, kOverviewLeft, kBottomRow, kWhite);
  DrawLine(kRightColumn, kOverviewEdgeTop, kRightColumn, kBottomRow, kWhite);
  DrawLine(kOverviewLeft, kBottomRow, kRightColumn, kBottomRow, kWhite);

  // The overview: a point for each block of columns at its average height, in magenta where
  // the block begins inside the main view; a line from the bottom left corner's row to the
  // first point, then one from each point to the next.
  const Sums sums = BlockSums();
  std::array<int, kBlocks> ys;
  std::array<int, kBlocks> colours;
  for (int block = 0; block < kBlocks; ++block) {
    const int off = block * kBlockWidth;
    // The average's twelfth, both quotients truncated: one division by their product.
    ys[static_cast<std::size_t>(block)] =
        RowOfHeight(sums[static_cast<std::size_t>(block)] / (kBlockWidth * kOverviewHeightScale));
    colours[static_cast<std::size_t>(block)] =
        (off >= view_left && off < view_left + kRightColumn) ? kMagenta : kWhite;
  }
  DrawLine(kOverviewLeft, RowOfHeight(kBottomRow / kOverviewHeightScale), kOverviewLeft, ys[0],
           colours[0]);
  DrawColumnChain(kOverviewLeft, ys, std::span<const int>(colours).subspan(1));

  SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
  MouseHide();
  CopyPage(1, 0);
  MouseShow();
}

}  // namespace marl
