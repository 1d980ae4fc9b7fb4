/*
 * Switches a window between a framed style and a bare popup covering its monitor, and limits how
 * often its title is set. Fullscreen keeps the placement from before the switch and restores it on
 * the way back. PacedTitle holds the wanted and the shown title; titles replaced before they were
 * due are never put up.
 */
#include "platform/hosts/win32/win32_window.h"

namespace marl {
namespace {

constexpr auto kTitleInterval = std::chrono::milliseconds(100);

}  // namespace

bool Fullscreen::Toggle(HWND window) {
  if (!window) return false;
  if (!on_) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    windowed_.length = sizeof(windowed_);
    // Both queries come before any change, so a failure leaves the window and on_ untouched.
    if (!GetWindowPlacement(window, &windowed_) ||
        !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor))
      return false;
    SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    // A monitor need not start at 0: left 1920 and right 3840 give a width of 1920.
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    SetWindowLongPtrW(window, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPlacement(window, &windowed_);
    // Moves and sizes nothing; SWP_FRAMECHANGED makes Windows apply the frame of the new style.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  on_ = !on_;
  return true;
}

void PacedTitle::ShowIfDue(HWND window) {
  if (wanted_ != shown_ && std::chrono::steady_clock::now() - last_ >= kTitleInterval) Show(window);
}

void PacedTitle::Show(HWND window) {
  if (!window || wanted_ == shown_) return;
  SetWindowTextW(window, wanted_.c_str());
  shown_ = wanted_;
  last_ = std::chrono::steady_clock::now();
}

int PacedTitle::MillisecondsUntilDue() const {
  if (wanted_ == shown_) return -1;
  const auto left = kTitleInterval - (std::chrono::steady_clock::now() - last_);
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  // Rounded up, so a wait of this length does not end early: 40.2 ms left gives 41, where 40 would
  // find the title not yet due.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace marl
