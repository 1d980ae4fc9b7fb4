// Frames handed to the window: a redraw that changes nothing on the screen hands over none.
#include <gtest/gtest.h>

#include <functional>

#include "editor/main_loop.h"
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

}  // namespace
}  // namespace marl
