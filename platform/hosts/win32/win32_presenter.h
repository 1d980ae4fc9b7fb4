// What the Win32 window shows: the picture with the pointer over it, drawn by the program into
// a bitmap of the window's pixels, with square pixels at a whole-number scale or at the 4:3
// shape (whole steps by nearest neighbour, then a smooth stretch), painted at most once a
// display refresh and only where it changed.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/frame.h"
#include "platform/hosts/desktop/desktop_options.h"
#include "platform/hosts/desktop/four_three.h"
#include "platform/hosts/desktop/picture_fit.h"

namespace marl {

// A memory device context with a top-down 32-bit DIB section selected into it, whose pixels
// (0xAARRGGBB words) the program writes: the picture as the window shows it, put on the
// window a band at a time.
class ArgbBitmap {
 public:
  ArgbBitmap() = default;
  ArgbBitmap(const ArgbBitmap&) = delete;
  ArgbBitmap& operator=(const ArgbBitmap&) = delete;
  ~ArgbBitmap() { Free(); }

  // The device context of a `width` x `height` bitmap, or null; its pixels at bits().
  HDC Get(HDC dc, int width, int height);
  std::uint32_t* bits() const { return bits_; }
  void Free();

 private:
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

class Win32Presenter {
 public:
  Win32Presenter() = default;
  Win32Presenter(const Win32Presenter&) = delete;
  Win32Presenter& operator=(const Win32Presenter&) = delete;

  // Shows the picture in `window`'s client area, at most once every `interval`.
  void Open(HWND window, Aspect aspect, std::chrono::steady_clock::duration interval);
  void Close();

  // Takes the frame's picture; false when it is what the window shows already.
  bool SetPicture(const Frame& frame);
  // The pointer's hot spot, a pixel of the 320x200 picture.
  void SetPointer(int x, int y);
  void SetPointerVisible(bool visible);
  // The window was resized or changed its frame: it is painted whole at the next show.
  void Invalidate();

  // Where the picture lies in the window's client area.
  PictureFit Fit() const;
  // WM_PAINT: the window whole.
  void Paint(HDC dc);
  // Puts what changed on the screen when a display refresh has passed since the last time;
  // Show does not wait for it.
  void ShowIfDue();
  void Show();
  // Milliseconds until a change not yet shown is due, -1 when none waits.
  int MillisecondsUntilDue() const;

 private:
  void MarkArrow();
  void MarkRows(int first, int last);
  void Compose(int first, int last);
  void PaintWhole(HDC dc);
  void PaintArea(HDC dc, int first, int last, int left, int right);

  HWND window_ = nullptr;
  Aspect aspect_ = Aspect::kFourThree;
  std::vector<std::uint8_t> picture_ = std::vector<std::uint8_t>(kPageSize, 0);
  std::vector<std::uint8_t> composed_;   // the picture with the pointer drawn over it
  std::vector<std::uint8_t> on_screen_;  // what the window shows
  // The rows that may differ from what the window shows: those frames changed, and the
  // arrow's box where it was and where it is.
  int changed_first_ = 0;
  int changed_last_ = -1;
  int picture_width_ = kScreenWidth;
  int picture_height_ = kScreenHeight;
  int shown_width_ = 0;  // of the picture on the screen
  ArgbBitmap bitmap_;    // the picture as the window shows it, the size of its rectangle
  FourThreeScale scale_;
  std::vector<std::uint32_t> argb_;  // the picture with the pointer as 0xAARRGGBB
  // Something may differ from what the window shows; the window must be painted whole.
  bool pending_ = false;
  bool whole_ = true;
  bool pointer_visible_ = false;
  int pointer_x_ = 0;
  int pointer_y_ = 0;
  std::chrono::steady_clock::duration interval_{};  // a display refresh
  std::chrono::steady_clock::time_point last_present_{};
};

}  // namespace marl
