#include "editor/view.h"

#include <array>

#include "editor/layout.h"
#include "editor/state.h"
#include "mouse/mouse.h"
#include "platform/display.h"

namespace marl {
namespace {

constexpr int kBlack = 0;
constexpr int kMagenta = 13;
constexpr int kWhite = 15;

int H(int column) {
  return Heights[static_cast<std::size_t>(column)];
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
  FillAndDrawColumnLine(0, kViewLastRow, kBlack, ground, kWhite);

  FillBox(kOverviewLeft, kOverviewTop, kRightColumn, kBottomRow, kBlack);
  DrawLine(kOverviewLeft, kOverviewEdgeTop, kOverviewLeft, kBottomRow, kWhite);
  DrawLine(kRightColumn, kOverviewEdgeTop, kRightColumn, kBottomRow, kWhite);
  DrawLine(kOverviewLeft, kBottomRow, kRightColumn, kBottomRow, kWhite);

  int prev_off = 0;
  int prev_avg = 199;  // the first segment starts from this average
  for (int off = 0; off <= kColumns - 1; off += kBlockWidth) {
    int sum = 0;
    for (int c = off; c < off + kBlockWidth; ++c) sum += H(c);
    const int avg = sum / kBlockWidth;
    const int colour = (off >= view_left && off < view_left + kRightColumn) ? kMagenta : kWhite;
    DrawLine(prev_off / kBlockWidth + kOverviewLeft, RowOfHeight(prev_avg / kOverviewHeightScale),
             off / kBlockWidth + kOverviewLeft, RowOfHeight(avg / kOverviewHeightScale), colour);
    prev_off = off;
    prev_avg = avg;
  }

  SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
  MouseHide();
  CopyPage(1, 0);
  MouseShow();
}

}  // namespace marl
