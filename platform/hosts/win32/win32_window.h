// The Win32 window's frame: fullscreen over its monitor and back, and its title, put up at a
// pace the shell keeps up with.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <utility>

namespace marl {

// Fullscreen is a window without a frame over the whole monitor; the picture is letterboxed
// in it as in any window.
class Fullscreen {
 public:
  // Switches `window` between its frame and the monitor; false when it stayed as it was.
  bool Toggle(HWND window);

 private:
  bool on_ = false;
  WINDOWPLACEMENT windowed_{};
};

// Each new title reaches the shell as well (the taskbar's button), so the status in it
// follows at most ten times a second; the last one always shows.
class PacedTitle {
 public:
  void Set(std::wstring title) { wanted_ = std::move(title); }
  void ShowIfDue(HWND window);
  void Show(HWND window);
  // Milliseconds until the title waiting is due, -1 when none waits.
  int MillisecondsUntilDue() const;

 private:
  std::wstring wanted_ = L"marledit";
  std::wstring shown_ = L"marledit";
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace marl
