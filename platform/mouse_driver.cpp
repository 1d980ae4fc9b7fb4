/*
 * Serves mouse calls through an interrupt handler that takes its function number and returns its
 * results in the registers. A read of the position resets the count of keyboard polls, which
 * KeyboardPolled raises to decide when queued pointer states may go.
 */
#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/current_host.h"
#include "platform/frame.h"
#include "platform/host.h"
#include "platform/interrupts.h"

namespace marl {
namespace {

// The visibility level: 0 visible, below 0 hidden.
int driver_level = -1;
int polls_without_read = 0;
bool over_picture = false;

void SetLevel(int level) {
  const bool was_visible = driver_level == 0;
  driver_level = level;
  if (was_visible != (level == 0)) CurrentHost().PointerVisible(level == 0);
}

void MouseInterrupt(RegisterSet& r) {
  switch (r.ax) {
    case 0:  // reset: present, three buttons, pointer hidden
      SetLevel(-1);
      r.ax = -1;
      r.bx = 3;
      break;
    case 1:  // show
      // Shows beyond 0 are not counted, so one hide is enough to hide, while two hides from 0 need
      // two shows.
      SetLevel(std::min(driver_level + 1, 0));
      break;
    case 2:  // hide
      SetLevel(driver_level - 1);
      break;
    case 3: {  // buttons and position
      polls_without_read = 0;
      const PointerState state = Input().TakePointer();
      // Judged before the clamping below, which would hide that the pointer was beyond an edge.
      over_picture = !state.away && state.x2 >= 0 && state.x2 < kDriverWidth && state.y >= 0 &&
                     state.y < kScreenHeight;
      r.bx = static_cast<std::int16_t>(state.buttons);
      r.cx = static_cast<std::int16_t>(ClampedPointerUnits(state.x2));
      r.dx = static_cast<std::int16_t>(ClampedPointerRow(state.y));
      break;
    }
    default:
      break;
  }
}

}  // namespace

void InstallMouseDriver() {
  driver_level = -1;
  polls_without_read = 0;
  over_picture = false;
  SetInterruptVector(kMouseInterrupt, MouseInterrupt);
}

void KeyboardPolled() {
  // The first poll after a read keeps the queue; the second and later ones drop from it.
  if (!CurrentHost().HasPointer() || ++polls_without_read <= 1) return;
  Input().DropPointers();
}

bool PointerOverPicture() {
  return over_picture;
}

int MouseDriverLevel() {
  return driver_level;
}

}  // namespace marl
