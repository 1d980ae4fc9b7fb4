// The redraw against the picture as its definition gives it, one line call per segment:
// both pages must come out the same, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "editor/state.h"
#include "editor/view.h"
#include "mouse/mouse.h"
#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/line_drawing.h"
#include "platform/text_screen.h"
#include "tests/testing.h"

namespace marl {
namespace {

// The redraw written out with one DrawLine for each pair of neighbouring columns.
void DrawViewByLines(std::int16_t& view_left) {
  const auto h = [](int column) { return int{Heights[static_cast<std::size_t>(column)]}; };
  // Draws on page 1 while page 0 stays on view, so the half-finished picture is not seen.
  SetScreen(ScreenMode::kGraphics, kLeftOut, 1, 0);
  // The clamped value goes back to the caller, and it keeps view_left + 319 within the heights.
  view_left = std::clamp<std::int16_t>(view_left, 0, kMaxViewLeft);
  // Rows 182 to 199 are not cleared here. Heights below 18 draw into them, and left of the box
  // those pixels stay for later redraws.
  FillBox(0, 0, 319, 180, 0);
  DrawLine(0, 181, 319, 181, 15);
  // Starting at the view's own first column makes the first line a single point; the column left
  // of the view is not joined.
  int prev = view_left;
  for (int i = view_left; i <= view_left + 319; ++i) {
    DrawLine(prev - view_left, 199 - h(prev), i - view_left, 199 - h(i), 15);
    prev = i;
  }
  // Comes after the terrain, so that low ground inside the box is wiped before the overview is
  // drawn.
  FillBox(169, 182, 319, 199, 0);
  DrawLine(169, 183, 169, 199, 15);
  DrawLine(319, 183, 319, 199, 15);
  DrawLine(169, 199, 319, 199, 15);
  int prev_off = 0;
  // 199 / 12 is 16, so the first overview segment starts at row 183, the top of the box's sides.
  int prev_avg = 199;
  for (int off = 0; off <= kColumns - 1; off += 20) {
    int sum = 0;
    for (int c = off; c < off + 20; ++c) sum += h(c);
    const int avg = sum / 20;
    // A block counts as in view by its first column, and view_left + 319 is left out: with
    // view_left 1, the block at column 320 stays 15.
    const int colour = (off >= view_left && off < view_left + 319) ? 13 : 15;
    // Blocks are one pixel apart, from x 169 to x 318. An average of 100 lies on row 199 - 8 =
    // 191. Each segment starts on the previous block's point and repaints it in its own colour, so
    // the drawing order shows in the result.
    DrawLine(prev_off / 20 + 169, 199 - prev_avg / 12, off / 20 + 169, 199 - avg / 12, colour);
    prev_off = off;
    prev_avg = avg;
  }
  SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
  // The pointer is hidden only while the visible page changes.
  MouseHide();
  CopyPage(1, 0);
  MouseShow();
}

struct Terrain {
  std::string name;
  HeightArray heights;
};

void PrintTo(const Terrain& terrain, std::ostream* out) {
  *out << terrain.name;
}

// The fixed seed repeats the same heights on every run with the same standard library; the
// distribution's results may differ between libraries.
HeightArray Random(unsigned seed, int low, int high) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> height(low, high);
  HeightArray a;
  for (auto& h : a) h = static_cast<std::int16_t>(height(random));
  return a;
}

HeightArray Alternating(int even, int odd) {
  HeightArray a;
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::int16_t>(i % 2 ? odd : even);
  return a;
}

// Runs of equal heights with steps of every size between them.
HeightArray Plateaus(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> height(0, 199);
  std::uniform_int_distribution<int> run(1, 6);
  HeightArray a;
  // The inner loop advances i. A run is at least 1 long, so the loop ends, and the size check cuts
  // the last run short.
  for (std::size_t i = 0; i < a.size();) {
    const auto h = static_cast<std::int16_t>(height(random));
    for (int n = run(random); n > 0 && i < a.size(); --n) a[i++] = h;
  }
  return a;
}

std::vector<Terrain> Terrains() {
  std::vector<Terrain> t;
  for (unsigned seed = 1; seed <= 4; ++seed)
    t.push_back({"random_20_to_199_seed" + std::to_string(seed), Random(seed, 20, 199)});
  for (unsigned seed = 1; seed <= 3; ++seed)
    t.push_back({"random_0_to_199_seed" + std::to_string(seed), Random(seed + 10, 0, 199)});
  for (unsigned seed = 1; seed <= 3; ++seed)  // above the screen and below it: clipped
    t.push_back(
        {"random_minus_60_to_300_seed" + std::to_string(seed), Random(seed + 20, -60, 300)});
  t.push_back({"random_150_to_230", Random(31, 150, 230)});
  // A height of -32768 gives row 32967, beyond 16 bits, so line ends far outside the screen are
  // covered too.
  t.push_back({"random_whole_range", Random(32, -32768, 32767)});
  t.push_back({"alternating_0_199", Alternating(0, 199)});
  t.push_back({"alternating_199_0", Alternating(199, 0)});
  t.push_back({"alternating_20_199", Alternating(20, 199)});
  t.push_back({"alternating_199_200", Alternating(199, 200)});
  t.push_back({"alternating_0_minus_1", Alternating(0, -1)});
  t.push_back({"plateaus_seed1", Plateaus(1)});
  t.push_back({"plateaus_seed2", Plateaus(2)});
  HeightArray flat;
  flat.fill(100);
  t.push_back({"flat_100", flat});
  flat.fill(0);
  t.push_back({"flat_0", flat});
  flat.fill(199);
  t.push_back({"flat_199", flat});
  return t;
}

// Both pages after the first and after a second redraw at another view, starting from a
// screen with scattered old pixels (rows 182 to 199 left of the box keep them).
std::vector<std::uint8_t> Pages(const HeightArray& heights, void (*draw)(std::int16_t&)) {
  HeadlessHost host;
  std::vector<std::uint8_t> pages;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    ClearScreen();
    MouseReset();
    MouseShow();
    // The same seed on each call gives both drawing functions identical old pixels to start from.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, 319), y(0, 199), colour(0, 15);
    for (int page : {0, 1}) {
      SetScreen(ScreenMode::kGraphics, kLeftOut, page, 0);
      for (int i = 0; i < 300; ++i)
        FillBox(x(random), y(random), x(random), y(random), colour(random));
    }
    Heights = heights;
    // The first view, one that starts inside a 20-column block, and the last. Nothing is wiped
    // between them, so leftovers of one redraw carry into the next.
    for (std::int16_t view_left : {std::int16_t{0}, std::int16_t{1317}, std::int16_t{2680}}) {
      draw(view_left);
      for (int page : {0, 1}) {
        const auto pixels = PagePixels(page);
        // Pixels are appended by redraw, then by page; the failure message below works back from
        // this order.
        pages.insert(pages.end(), pixels.begin(), pixels.end());
      }
    }
  });
  return pages;
}

class DrawViewAgainstLines : public ::testing::TestWithParam<Terrain> {};

TEST_P(DrawViewAgainstLines, BothPagesEqual) {
  const auto lines = Pages(GetParam().heights, DrawViewByLines);
  for (const bool avx2 : {true, false}) {  // where the processor has it, and without
    SCOPED_TRACE(avx2 ? "AVX2 allowed" : "AVX2 not allowed");
    AllowAvx2(avx2);
    const auto fast = Pages(GetParam().heights, DrawView);
    // Set back before the assertions, since a failed ASSERT leaves the test at once and the
    // setting would otherwise remain for later tests.
    AllowAvx2(true);
    // The mismatch search reads as many bytes from lines as fast has, so the sizes must agree
    // first.
    ASSERT_EQ(fast.size(), lines.size());
    const auto [at, _] = std::mismatch(fast.begin(), fast.end(), lines.begin());
    // A page has 64000 bytes and a redraw two pages. Offset 200325 is redraw 1, page 1, and the
    // remaining 8325 gives y 26 and x 5.
    const auto i = at - fast.begin();
    EXPECT_TRUE(at == fast.end()) << "first difference: redraw " << i / 128000 << ", page "
                                  << i / 64000 % 2 << ", x " << i % 320 << ", y "
                                  << i % 64000 / 320;
  }
}

INSTANTIATE_TEST_SUITE_P(Terrains, DrawViewAgainstLines, ::testing::ValuesIn(Terrains()),
                         [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace marl
