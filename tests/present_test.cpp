// Frames handed to the window: a redraw that changes nothing on the screen hands over none.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editor/main_loop.h"
#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/frame.h"
#include "platform/hosts/desktop/argb_frame.h"
#include "platform/line_drawing.h"
#include "tests/testing.h"
#include "tools/sample_terrain.h"

namespace marl {
namespace {

// Frames handed over while the editor runs `script` (it ends when the script runs out).
int FramesOf(const std::function<void(HeadlessHost&)>& script, bool* held_to_the_end = nullptr) {
  testing::TempDir dir;
  testing::WriteBytes("vandrel2.exe", SampleGameFile());
  HeadlessHost host;
  script(host);
  testing::Run(host, EditorMain);
  EXPECT_TRUE(host.ScriptDone());
  if (held_to_the_end) *held_to_the_end = host.ended_by_exhausted_script;
  return host.frames;
}

TEST(Present, AHeldButtonThatChangesNothingHandsOverNoFrame) {
  // Held at one place: the first turn edits the column, the thousand after it redraw the
  // same picture (and hide and show the pointer each time).
  bool held = false;
  const int held_still = FramesOf([](HeadlessHost& h) { h.Pointer(1, 50, 60); }, &held);
  EXPECT_TRUE(held);
  const int pressed_once =
      FramesOf([](HeadlessHost& h) { h.Pointer(1, 50, 60).Pointer(0, 50, 60); });
  EXPECT_EQ(held_still, pressed_once);
  // A held button that moves the ground does hand over the new picture.
  const int moved = FramesOf([](HeadlessHost& h) { h.Pointer(1, 50, 60).Pointer(1, 50, 61); });
  EXPECT_EQ(moved, pressed_once + 1);
}

// A host that keeps the changed rows of every frame.
class RowsHost : public HeadlessHost {
 public:
  void Present(const Frame& frame) override {
    HeadlessHost::Present(frame);
    rows.emplace_back(frame.changed_first, frame.changed_last);
  }
  std::vector<std::pair<int, int>> rows;
};

TEST(Present, ACopyOntoThePageOnViewNamesTheRowsItChanged) {
  RowsHost host;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 1, 0);
    FlushDisplay();
    host.rows.clear();
    FillBox(10, 30, 20, 40, 4);
    DrawLine(0, 120, 5, 125, 7);
    CopyPage(1, 0);
    FlushDisplay();
    CopyPage(1, 0);  // the same picture again: nothing to hand over
    FlushDisplay();
  });
  ASSERT_EQ(host.rows.size(), 1u);
  EXPECT_EQ(host.rows[0], (std::pair<int, int>{30, 125}));
}

TEST(FrameConverter, LooksOnlyAtTheRowsTheFrameNames) {
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  FrameConverter converter;
  converter.Update({320, 200, pixels});
  pixels[5 * 320] = 15;
  pixels[50 * 320] = 15;
  pixels[150 * 320] = 15;
  const auto rows = converter.Update({320, 200, pixels, 40, 60});
  EXPECT_EQ(rows.first, 50);
  EXPECT_EQ(rows.last, 50);
  EXPECT_EQ(converter.Pixels()[50 * 320], 0xFFFFFFFFu);
  EXPECT_EQ(converter.Pixels()[5 * 320], 0xFF000000u);  // outside the named rows
  EXPECT_EQ(converter.Pixels()[150 * 320], 0xFF000000u);
}

}  // namespace
}  // namespace marl
