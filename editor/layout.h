// The editor's screen: the main view of the terrain above a separator row, and below it on
// the right the overview box, one point for each block of columns.
#pragma once

#include "platform/frame.h"

namespace marl {

inline constexpr int kRightColumn = kScreenWidth - 1;
inline constexpr int kBottomRow = kScreenHeight - 1;  // the row of height 0: h lies on row 199 - h
// The text row of the prompts and of the messages that wait for a key (the screen's last).
inline constexpr int kPromptRow = 25;
inline constexpr int kViewLastRow = 180;
inline constexpr int kSeparatorRow = 181;
inline constexpr int kOverviewLeft = 169;     // the box's left edge
inline constexpr int kOverviewTop = 182;      // the first row the box clears
inline constexpr int kOverviewEdgeTop = 183;  // where its side edges begin
inline constexpr int kBlockWidth = 20;        // columns of terrain per overview point
inline constexpr int kOverviewHeightScale = 12;

// The row a height lies on.
constexpr int RowOfHeight(int height) {
  return kBottomRow - height;
}

// The height a row shows.
constexpr int HeightOfRow(int row) {
  return kBottomRow - row;
}

// Where a click on the overview moves the view: its left column for the click's x, so that
// the first column of the block under the pointer is the centre of the view.
constexpr int ViewLeftForOverview(int x) {
  return kBlockWidth * (x - kOverviewLeft) - kScreenWidth / 2;
}

}  // namespace marl
