#include "editor/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "editor/state.h"
#include "mouse/mouse.h"
#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/interrupts.h"
#include "platform/mouse_driver.h"
#include "platform/text_screen.h"
#include "tests/testing.h"

namespace marl {
namespace {

using testing::Pixel;

HeightArray Flat(int h) {
  HeightArray a;
  a.fill(static_cast<std::int16_t>(h));
  return a;
}

HeightArray SteepRamp() {
  HeightArray a;
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::int16_t>((i * 7) % 180 + 20);
  return a;
}

// Sets up the screen as the editor has it and runs `body`.
void InEditorScreen(HeadlessHost& host, const std::function<void()>& body) {
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    ClearScreen();
    MouseReset();
    MouseShow();
    body();
  });
}

std::int16_t Draw(const HeightArray& heights, std::int16_t view_left) {
  HeadlessHost host;
  InEditorScreen(host, [&] {
    Heights = heights;
    DrawView(view_left);
  });
  return view_left;
}

TEST(DrawView, ClampsTheCallersViewLeft) {
  const std::pair<std::int16_t, std::int16_t> cases[] = {{-160, 0},    {-1, 0},      {0, 0},
                                                         {1, 1},       {10, 10},     {100, 100},
                                                         {2680, 2680}, {2681, 2680}, {2840, 2680}};
  for (const auto& [before, after] : cases) EXPECT_EQ(Draw(Flat(50), before), after) << before;
}

TEST(DrawView, TerrainPixelOfEveryColumn) {
  const HeightArray terrains[] = {SteepRamp(), Flat(19), Flat(199), Flat(100)};
  for (const HeightArray& terrain : terrains) {
    for (const std::int16_t view_left : {std::int16_t{0}, std::int16_t{1}, std::int16_t{10},
                                         std::int16_t{100}, std::int16_t{2680}}) {
      Draw(terrain, view_left);
      for (int x = 0; x < 320; ++x) {
        const int y = 199 - terrain[static_cast<std::size_t>(view_left + x)];
        ASSERT_EQ(Pixel(0, x, y), 15) << view_left << " " << x;
      }
      // The main view is black apart from the line itself: a lit pixel lies on the segment
      // from its column's ground to a neighbour's.
      const auto ground = [&](int x) {
        return 199 - terrain[static_cast<std::size_t>(view_left + std::clamp(x, 0, 319))];
      };
      const auto between = [](int y, int a, int b) {
        return std::min(a, b) <= y && y <= std::max(a, b);
      };
      for (int y = 0; y <= 180; ++y)
        for (int x = 0; x < 320; ++x) {
          if (Pixel(0, x, y) == 0) continue;
          ASSERT_EQ(Pixel(0, x, y), 15) << view_left << " " << x << "," << y;
          ASSERT_TRUE(between(y, ground(x), ground(x - 1)) || between(y, ground(x), ground(x + 1)))
              << "off the ground: " << view_left << " " << x << "," << y;
        }
    }
  }
}

TEST(DrawView, RampJoinsNeighbouringColumns) {
  HeightArray terrain = Flat(100);
  terrain[110] = 110;  // view column 10 with ViewLeft 100
  Draw(terrain, 100);
  // From (9, 99) up to (10, 89) and back down to (11, 99): one pixel a row.
  for (int y = 89; y <= 99; ++y)
    EXPECT_NE(Pixel(0, 9, y) | Pixel(0, 10, y) | Pixel(0, 11, y), 0) << y;
  EXPECT_EQ(Pixel(0, 10, 88), 0);
}

TEST(DrawView, SeparatorAndBoxEdges) {
  Draw(Flat(100), 100);
  for (int x = 0; x < 320; ++x) EXPECT_EQ(Pixel(0, x, 181), 15) << x;
  for (int y = 183; y <= 199; ++y) {
    EXPECT_EQ(Pixel(0, 319, y), 15) << y;
    EXPECT_NE(Pixel(0, 169, y), 0) << y;
  }
  for (int x = 169; x <= 319; ++x) EXPECT_NE(Pixel(0, x, 199), 0) << x;
  for (int x = 169; x <= 319; ++x) EXPECT_EQ(Pixel(0, x, 182), 0) << x;  // no top edge
  EXPECT_EQ(Pixel(0, 250, 185), 0);
}

struct HighlightCase {
  std::int16_t view_left;
  int first, last;  // magenta pixels on the row of a flat overview
  int first_segment_colour;
};

// On a flat terrain each block's point is overdrawn by the next block's segment, so the row
// shows the colour of block k + 1 at x = 169 + k, and block 149's own at x = 318.
TEST(DrawView, HighlightOfTheBlocksInView) {
  const HighlightCase cases[] = {
      {0, 169, 183, 13},  // blocks 0..15
      {1, 169, 183, 15},  // blocks 1..15: block 0 begins before column 1, 320 = 1 + 319 stays white
      {10, 169, 184, 15},    // blocks 1..16
      {100, 173, 188, 15},   // blocks 5..20
      {2680, 302, 318, 15},  // blocks 134..149
  };
  for (const HighlightCase& c : cases) {
    Draw(Flat(100), c.view_left);
    const int row = 199 - 100 / 12;
    for (int x = 169; x <= 318; ++x)
      EXPECT_EQ(Pixel(0, x, row), (x >= c.first && x <= c.last) ? 13 : 15)
          << c.view_left << " " << x;
    // The first segment runs up x 169 from row 183 to the first block's point.
    for (int y = 183; y < row; ++y) EXPECT_EQ(Pixel(0, 169, y), c.first_segment_colour) << y;
  }
}

TEST(DrawView, HeightsAboveTheScreenAreCutAtRowZero) {
  HeightArray terrain = Flat(150);
  terrain[10] = 250;
  terrain[20] = 250;
  terrain[21] = 250;
  Draw(terrain, 0);
  EXPECT_EQ(Pixel(0, 9, 0), 15);
  EXPECT_EQ(Pixel(0, 11, 0), 15);
  for (int y = 0; y <= 180; ++y) EXPECT_EQ(Pixel(0, 10, y), 0) << y;
  // Between two such columns nothing is drawn.
  for (int y = 0; y <= 180; ++y) EXPECT_EQ(Pixel(0, 20, y) | Pixel(0, 21, y), 0) << y;
}

TEST(DrawView, AllZeroLiesOnTheBottomRow) {
  Draw(Flat(0), 0);
  for (int x = 0; x < 320; ++x) EXPECT_NE(Pixel(0, x, 199), 0) << x;
  for (int x = 170; x <= 318; ++x) EXPECT_EQ(Pixel(0, x, 198), 0) << x;
}

TEST(DrawView, HighBlockAveragesPaintOverTheSeparator) {
  Draw(Flat(255), 0);  // average 255: row 178
  for (int x = 169; x <= 318; ++x) EXPECT_EQ(Pixel(0, x, 178), x <= 183 ? 13 : 15) << x;
  EXPECT_EQ(Pixel(0, 169, 181), 13);  // the first segment crosses the separator
  for (int y = 0; y <= 180; ++y) EXPECT_EQ(Pixel(0, 100, y), 0);  // terrain off the screen

  Draw(Flat(220), 0);  // average 220: row 181, on the separator
  EXPECT_EQ(Pixel(0, 170, 181), 13);
  EXPECT_EQ(Pixel(0, 250, 181), 15);
  EXPECT_EQ(Pixel(0, 100, 181), 15);

  Draw(Flat(204), 0);  // average 204: row 182, the open top of the box
  EXPECT_EQ(Pixel(0, 200, 182), 15);
}

TEST(DrawView, LowerLeftAreaStandsAcrossRedraws) {
  HeadlessHost host;
  InEditorScreen(host, [&] {
    Heights = Flat(10);  // row 189: below the separator
    std::int16_t view_left = 0;
    DrawView(view_left);
    for (int x = 0; x <= 168; ++x) ASSERT_EQ(Pixel(0, x, 189), 15) << x;
    for (int x = 170; x <= 318; ++x) ASSERT_EQ(Pixel(0, x, 189), 0) << x;  // wiped by the box
    Heights = Flat(100);
    view_left = 2000;
    DrawView(view_left);
    DrawView(view_left);
    for (int x = 0; x <= 168; ++x) ASSERT_EQ(Pixel(0, x, 189), 15) << x;
    EXPECT_EQ(Pixel(0, 50, 99), 15);
  });
}

TEST(DrawView, ShowsTheNewPictureOnPageZeroAndLeavesBothPagesEqual) {
  HeadlessHost host;
  InEditorScreen(host, [&] {
    Heights = SteepRamp();
    std::int16_t view_left = 500;
    DrawView(view_left);
    EXPECT_EQ(DrawPage(), 0);
    EXPECT_EQ(DisplayPage(), 0);
    const auto page0 = PagePixels(0);
    const auto page1 = PagePixels(1);
    EXPECT_TRUE(std::equal(page0.begin(), page0.end(), page1.begin()));
  });
}

// The driver, wrapped to see when the pointer is hidden and shown during a redraw.
std::vector<std::pair<int, std::uint8_t>> driver_calls;
InterruptHandler real_driver = nullptr;

void WatchDriver(RegisterSet& r) {
  driver_calls.emplace_back(r.ax, Pixel(0, 0, 199 - 150));
  real_driver(r);
}

TEST(DrawView, PointerIsHiddenOnlyAroundTheCopyAndStaysPaired) {
  HeadlessHost host;
  InEditorScreen(host, [&] {
    real_driver = GetInterruptVector(kMouseInterrupt);
    SetInterruptVector(kMouseInterrupt, WatchDriver);
    driver_calls.clear();
    Heights = Flat(150);
    std::int16_t view_left = 0;
    DrawView(view_left);
    // Hide while page 0 still has the old picture, show once the new one is there.
    ASSERT_EQ(driver_calls.size(), 2u);
    EXPECT_EQ(driver_calls[0], (std::pair<int, std::uint8_t>{2, 0}));
    EXPECT_EQ(driver_calls[1], (std::pair<int, std::uint8_t>{1, 15}));
    for (int i = 0; i < 200; ++i) DrawView(view_left);
    EXPECT_EQ(MouseDriverLevel(), 0);
    EXPECT_TRUE(host.pointer_visible);
  });
}

}  // namespace
}  // namespace marl
