#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "tests/testing.h"

namespace marl {
namespace {

std::vector<RegisterSet> seen;

void Recorder(RegisterSet& r) {
  seen.push_back(r);
}

// Leaves results that depend on every input register.
void Mixer(RegisterSet& r) {
  const RegisterSet in = r;
  r.ax = static_cast<std::int16_t>(in.bx + in.cx);
  r.bx = static_cast<std::int16_t>(in.ax * 3);
  r.cx = static_cast<std::int16_t>(in.dx - in.ax);
  r.dx = static_cast<std::int16_t>(in.si ^ in.di);
  r.bp = static_cast<std::int16_t>(in.bp + 1);
  r.si = in.flags;
  r.di = in.ax;
  r.flags = static_cast<std::int16_t>(in.flags | 1);
}

TEST(CallInterrupt, OneRecordAsInputAndOutputGivesTheSameResults) {
  HeadlessHost host;
  testing::Run(host, [] {
    SetInterruptVector(0x60, Mixer);
    const RegisterSet in{7, 11, 13, 17, 19, 23, 29, 64};
    RegisterSet separate{};
    CallInterrupt(0x60, in, separate);
    RegisterSet same = in;
    CallInterrupt(0x60, same, same);
    EXPECT_EQ(same, separate);
    EXPECT_EQ(separate, (RegisterSet{24, 21, 10, 10, 20, 64, 7, 65}));
  });
}

TEST(CallInterrupt, AnUnsetVectorIsNeverCalled) {
  HeadlessHost host;
  host.has_pointer = false;
  testing::Run(host, [] {
    const RegisterSet in{1, 2, 3, 4, 5, 6, 7, 8};
    RegisterSet out{};
    CallInterrupt(0x33, in, out);
    EXPECT_EQ(out, in);
    EXPECT_EQ(MouseReset(), 0);
  });
}

TEST(Mouse, EachOperationRaisesThe33hOnceWithAZeroedRecord) {
  HeadlessHost host;
  testing::Run(host, [] {
    seen.clear();
    SetInterruptVector(0x33, Recorder);
    std::int16_t b = 9, x = 9, y = 9;
    MouseReset();
    MouseShow();
    MouseHide();
    MouseStatus(b, x, y);
    ASSERT_EQ(seen.size(), 4u);
    for (std::int16_t fn = 0; fn < 4; ++fn)
      EXPECT_EQ(seen[static_cast<std::size_t>(fn)], (RegisterSet{fn}));
    EXPECT_EQ(b, 0);  // the results come from the record: BX, CX, DX
  });
}

TEST(Mouse, ResetReportsTheDriver) {
  HeadlessHost host;
  testing::Run(host, [] { EXPECT_EQ(MouseReset(), -1); });
}

struct StatusCase {
  int buttons, x2, y;
  std::int16_t want_buttons, want_x, want_y;
};

TEST(Mouse, StatusPassesButtonsAndClampsThePosition) {
  const StatusCase cases[] = {
      {0, 100, 50, 0, 100, 50},   {1, 100, 50, 1, 100, 50}, {2, 0, 0, 2, 0, 0},
      {3, 638, 199, 3, 638, 199}, {5, 639, 10, 5, 639, 10}, {4, 10, 10, 4, 10, 10},
      {0, 700, 250, 0, 639, 199}, {1, -8, -3, 1, 0, 0},     {7, 100000, 5, 7, 639, 5},
  };
  HeadlessHost host;
  for (const StatusCase& c : cases) host.PointerUnits(c.buttons, c.x2, c.y);
  testing::Run(host, [&] {
    MouseReset();
    for (const StatusCase& c : cases) {
      std::int16_t b = -1, x = -1, y = -1;
      PollKey();  // a turn of the event wait: the next sample arrives
      MouseStatus(b, x, y);
      EXPECT_EQ(b, c.want_buttons);
      EXPECT_EQ(x, c.want_x);
      EXPECT_EQ(y, c.want_y);
    }
  });
}

TEST(Mouse, VisibilityLevel) {
  HeadlessHost host;
  testing::Run(host, [&] {
    MouseReset();
    EXPECT_FALSE(host.pointer_visible);
    MouseShow();
    EXPECT_TRUE(host.pointer_visible);
    MouseShow();  // already visible: stays at the visible level
    MouseHide();
    EXPECT_FALSE(host.pointer_visible);
    MouseHide();
    MouseShow();
    EXPECT_FALSE(host.pointer_visible);
    MouseShow();
    EXPECT_TRUE(host.pointer_visible);
    MouseReset();
    EXPECT_FALSE(host.pointer_visible);
    EXPECT_EQ(MouseDriverLevel(), -1);
  });
}

// States that came while the program polled only the keyboard: one poll between two reads
// of the mouse hands them over one by one, a second poll leaves only the latest.
TEST(MouseDriver, KeyboardPollsWithoutAReadKeepOnlyTheLatestState) {
  for (const int polls : {1, 2, 3}) {
    HeadlessHost host;
    host.Pointer(1, 5, 10).Together().Pointer(1, 6, 10).Together().Pointer(1, 7, 10);
    std::vector<int> columns;
    testing::Run(host, [&] {
      MouseReset();
      for (int i = 0; i < polls; ++i) PollKey();
      std::int16_t buttons = 0, x = 0, y = 0;
      for (int i = 0; i < 3; ++i) {
        MouseStatus(buttons, x, y);
        columns.push_back(x / 2);
      }
    });
    const std::vector<int> expected =
        polls == 1 ? std::vector<int>{5, 6, 7} : std::vector<int>{7, 7, 7};
    EXPECT_EQ(columns, expected) << polls << " polls";
  }
}

// What function 3 gave, and whether the place was over the picture.
struct DriverRead {
  int buttons, x, y;
  bool over;
  bool operator==(const DriverRead&) const = default;
};

void PrintTo(const DriverRead& r, std::ostream* os) {
  *os << "buttons " << r.buttons << " at " << r.x << "," << r.y
      << (r.over ? " over the picture" : " not over the picture");
}

// The pointer is where the host last put it for as long as the host runs the program: a run
// after a drop onto the window finds it there. Another host's pointer starts outside its window.
TEST(MouseDriver, TheSameHostRunAgainKeepsThePointerAndANewHostStartsWithoutIt) {
  const auto read = [] {
    MouseReset();
    std::int16_t buttons = 0, x = 0, y = 0;
    MouseStatus(buttons, x, y);
    return DriverRead{buttons, x, y, PointerOverPicture()};
  };
  HeadlessHost host;
  host.Pointer(0, 40, 50);
  DriverRead first{}, again{}, other{};
  testing::Run(host, [&] {
    PollKey();  // hands the state over
    first = read();
  });
  testing::Run(host, [&] { again = read(); });
  HeadlessHost next;
  testing::Run(next, [&] { other = read(); });
  EXPECT_EQ(first, (DriverRead{0, 80, 50, true}));
  EXPECT_EQ(again, first);
  EXPECT_EQ(other, (DriverRead{0, 0, 0, false}));
}

}  // namespace
}  // namespace marl
