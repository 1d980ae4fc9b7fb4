#include "platform/hosts/win32/win32_presenter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/hosts/desktop/pointer_arrow.h"

namespace marl {
namespace {

constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = 15;

// An 8-bit DIB header with the 16 EGA colours.
struct PaletteBitmapInfo {
  BITMAPINFOHEADER header{};
  std::array<RGBQUAD, 256> colours{};
};

PaletteBitmapInfo MakeBitmapInfo(int width, int height) {
  PaletteBitmapInfo info;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;  // rows top down
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = kEgaPalette.size();
  for (std::size_t i = 0; i < kEgaPalette.size(); ++i)
    info.colours[i] = {static_cast<BYTE>(kEgaPalette[i]), static_cast<BYTE>(kEgaPalette[i] >> 8),
                       static_cast<BYTE>(kEgaPalette[i] >> 16), 0};
  return info;
}

// A device context of the window for painting outside WM_PAINT.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace

HDC ArgbBitmap::Get(HDC dc, int width, int height) {
  if (memory_ && width == width_ && height == height_) return memory_;
  Free();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  memory_ = CreateCompatibleDC(dc);
  bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!memory_ || !bitmap_ || !bits) {
    Free();
    return nullptr;
  }
  previous_ = SelectObject(memory_, bitmap_);
  bits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
  return memory_;
}

void ArgbBitmap::Free() {
  if (memory_ && previous_) SelectObject(memory_, previous_);
  if (bitmap_) DeleteObject(bitmap_);
  if (memory_) DeleteDC(memory_);
  memory_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

void Win32Presenter::Open(HWND window, Aspect aspect,
                          std::chrono::steady_clock::duration interval) {
  window_ = window;
  aspect_ = aspect;
  interval_ = interval;
  Invalidate();
}

void Win32Presenter::Close() {
  bitmap_.Free();
  window_ = nullptr;
}

void Win32Presenter::SetPointer(int x, int y) {
  if (x == pointer_x_ && y == pointer_y_) return;
  if (pointer_visible_) MarkArrow();  // where it was
  pointer_x_ = x;
  pointer_y_ = y;
  if (!pointer_visible_) return;
  MarkArrow();  // where it goes
  pending_ = true;
}

void Win32Presenter::SetPointerVisible(bool visible) {
  if (visible == pointer_visible_) return;
  pointer_visible_ = visible;
  MarkArrow();
  pending_ = true;
}

// The rows of the arrow's box are composed and compared again at the next show.
void Win32Presenter::MarkArrow() {
  MarkRows(pointer_y_, pointer_y_ + kArrowHeight - 1);
}

void Win32Presenter::MarkRows(int first, int last) {
  changed_first_ = std::min(changed_first_, std::max(first, 0));
  changed_last_ = std::max(changed_last_, std::min(last, picture_height_ - 1));
}

void Win32Presenter::Invalidate() {
  whole_ = true;
  pending_ = true;
}

PictureFit Win32Presenter::Fit() const {
  RECT client{};
  GetClientRect(window_, &client);
  return FitPicture(static_cast<int>(client.right), static_cast<int>(client.bottom), aspect_,
                    picture_width_, picture_height_);
}

void Win32Presenter::Paint(HDC dc) {
  Compose(0, picture_height_ - 1);
  PaintWhole(dc);
}

// Rows first..last of the picture with the pointer over it (the arrow's rows among them).
void Win32Presenter::Compose(int first, int last) {
  if (composed_.size() != picture_.size()) {
    composed_ = picture_;
    first = 0;
    last = picture_height_ - 1;
  }
  first = std::max(first, 0);
  last = std::min(last, picture_height_ - 1);
  if (first > last) return;
  const auto width = static_cast<std::size_t>(picture_width_);
  const auto at = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(first) * width);
  std::copy_n(picture_.begin() + at, static_cast<std::size_t>(last - first + 1) * width,
              composed_.begin() + at);
  if (!pointer_visible_) return;
  const int per_pixel = picture_width_ / kScreenWidth;  // 2 on the 80-column text screen
  for (int row = 0; row < kArrowHeight && pointer_y_ + row < picture_height_; ++row) {
    if (pointer_y_ + row < first || pointer_y_ + row > last) continue;
    for (int column = 0; column < kArrowWidth && pointer_x_ + column < kScreenWidth; ++column) {
      const char c = kArrow[static_cast<std::size_t>(row)][column];
      if (c == '.') continue;
      for (int i = 0; i < per_pixel; ++i)
        composed_[static_cast<std::size_t>((pointer_y_ + row) * picture_width_ +
                                           (pointer_x_ + column) * per_pixel + i)] =
            c == 'X' ? kBlack : kWhite;
    }
  }
}

void Win32Presenter::PaintWhole(HDC dc) {
  RECT client{};
  GetClientRect(window_, &client);
  const PictureFit box = Fit();
  // The black bands around the picture.
  const int right = box.x + box.width;
  const int bottom = box.y + box.height;
  PatBlt(dc, 0, 0, client.right, box.y, BLACKNESS);
  PatBlt(dc, 0, bottom, client.right, client.bottom - bottom, BLACKNESS);
  PatBlt(dc, 0, box.y, box.x, box.height, BLACKNESS);
  PatBlt(dc, right, box.y, client.right - right, box.height, BLACKNESS);
  PaintArea(dc, 0, picture_height_ - 1, 0, picture_width_ - 1);
  on_screen_ = composed_;
  shown_width_ = picture_width_;
  whole_ = false;
  changed_first_ = picture_height_;
  changed_last_ = -1;
}

// Picture rows first..last, columns left..right, as they are in a whole repaint, drawn by the
// program into a bitmap of the picture's rectangle and copied onto the window as they are.
// Square pixels at a whole-number scale: each picture pixel a block of window pixels (on the
// 80-column text screen half as wide). The 4:3 look: the part of the rectangle that they
// reach. Square pixels that a whole number does not fit (the text screen at an odd scale), or
// no bitmap: the system enlarges the rows, nearest neighbour.
void Win32Presenter::PaintArea(HDC dc, int first, int last, int left, int right) {
  const PictureFit box = Fit();
  const auto width = static_cast<std::size_t>(picture_width_);
  const bool square = aspect_ == Aspect::kSquare;
  const int across = box.width / picture_width_;
  const int down = box.height / picture_height_;
  const bool blocks = square && across * picture_width_ == box.width;
  if (const HDC bitmap = blocks || !square ? bitmap_.Get(dc, box.width, box.height) : nullptr) {
    GdiFlush();  // GDI is done with the bitmap before it is written
    const auto stride = static_cast<std::size_t>(box.width);
    FourThreeScale::Band band{first * down, (last + 1) * down - 1, left * across,
                              (right + 1) * across - 1};
    if (blocks) {
      for (int y = first; y <= last; ++y) {
        std::uint32_t* const row = bitmap_.bits() + static_cast<std::size_t>(y * down) * stride;
        const std::uint8_t* const from = composed_.data() + static_cast<std::size_t>(y) * width;
        for (int x = left; x <= right; ++x)
          std::fill_n(row + x * across, across, 0xFF000000u | kEgaPalette[from[x] & 15u]);
        for (int i = 1; i < down; ++i)
          std::copy_n(row + band.left, band.right - band.left + 1,
                      row + static_cast<std::size_t>(i) * stride + band.left);
      }
    } else {
      argb_.resize(composed_.size());
      for (int y = first; y <= last; ++y)
        for (int x = left; x <= right; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
          argb_[i] = 0xFF000000u | kEgaPalette[composed_[i] & 15u];
        }
      band = scale_.Scale(argb_.data(), picture_width_, picture_height_, first, last, left, right,
                          box, bitmap_.bits(), stride);
    }
    if (band.top <= band.bottom && band.left <= band.right)
      BitBlt(dc, box.x + band.left, box.y + band.top, band.right - band.left + 1,
             band.bottom - band.top + 1, bitmap, band.left, band.top, SRCCOPY);
    return;
  }
  const int rows = last - first + 1;
  const PaletteBitmapInfo info = MakeBitmapInfo(picture_width_, rows);
  const auto* bits = reinterpret_cast<const BITMAPINFO*>(&info);
  const std::uint8_t* band = composed_.data() + static_cast<std::size_t>(first) * width;
  SetStretchBltMode(dc, COLORONCOLOR);  // nearest neighbour
  if (square) {
    StretchDIBits(dc, box.x, box.y + first * down, box.width, rows * down, 0, 0, picture_width_,
                  rows, band, bits, DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  // The 4:3 look without its bitmap: enlarged as the rectangle's rows fall, whole rows.
  const int top = first * box.height / picture_height_;
  const int bottom = (last + 1) * box.height / picture_height_;
  StretchDIBits(dc, box.x, box.y + top, box.width, bottom - top, 0, 0, picture_width_, rows, band,
                bits, DIB_RGB_COLORS, SRCCOPY);
}

// Puts what changed on the screen: the window whole after a resize or a change of the
// picture's size, else each run of changed rows, as far across as they changed. Only the rows
// that may have changed are looked at: those the frames changed, and the arrow's box where it
// was and where it is; a move of the pointer alone paints those two boxes.
void Win32Presenter::Show() {
  pending_ = false;
  if (!window_) return;
  const WindowDc dc(window_);
  if (!dc.get()) return;
  if (whole_ || shown_width_ != picture_width_ || on_screen_.size() != picture_.size()) {
    Compose(0, picture_height_ - 1);
    PaintWhole(dc.get());
  } else {
    const int from = changed_first_;
    const int to = changed_last_;
    changed_first_ = picture_height_;
    changed_last_ = -1;
    Compose(from, to);
    const auto width = static_cast<std::size_t>(picture_width_);
    int first = -1;  // the run of changed rows so far, and how far across they changed
    int left = picture_width_;
    int right = -1;
    bool painted = false;
    for (int y = std::max(from, 0); y <= to + 1; ++y) {
      const auto at = static_cast<std::size_t>(y) * width;
      if (y <= to && std::memcmp(composed_.data() + at, on_screen_.data() + at, width) != 0) {
        const std::uint8_t* now = composed_.data() + at;
        std::uint8_t* was = on_screen_.data() + at;
        int x0 = 0;
        while (now[x0] == was[x0]) ++x0;
        int x1 = picture_width_ - 1;
        while (now[x1] == was[x1]) --x1;
        std::memcpy(was, now, width);
        if (first < 0) first = y;
        left = std::min(left, x0);
        right = std::max(right, x1);
        continue;
      }
      if (first < 0) continue;
      PaintArea(dc.get(), first, y - 1, left, right);
      painted = true;
      first = -1;
      left = picture_width_;
      right = -1;
    }
    if (!painted) return;  // the screen already shows it
  }
  GdiFlush();
  last_present_ = std::chrono::steady_clock::now();
}

void Win32Presenter::ShowIfDue() {
  if (pending_ && std::chrono::steady_clock::now() - last_present_ >= interval_) Show();
}

int Win32Presenter::MillisecondsUntilDue() const {
  if (!pending_) return -1;
  const auto left = interval_ - (std::chrono::steady_clock::now() - last_present_);
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// The picture follows every frame, with or without a window; of a frame the size of the one
// before, only the rows it says may have changed are looked at.
bool Win32Presenter::SetPicture(const Frame& frame) {
  const auto size = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  if (frame.pixels.size() < size) return false;
  if (frame.width != picture_width_ || frame.height != picture_height_) {
    picture_width_ = frame.width;
    picture_height_ = frame.height;
    picture_.assign(frame.pixels.begin(), frame.pixels.begin() + static_cast<std::ptrdiff_t>(size));
  } else {
    const auto width = static_cast<std::size_t>(frame.width);
    bool changed = false;
    for (int y = std::max(frame.changed_first, 0);
         y <= std::min(frame.changed_last, frame.height - 1); ++y) {
      const std::uint8_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * width;
      std::uint8_t* kept = picture_.data() + static_cast<std::size_t>(y) * width;
      if (std::memcmp(row, kept, width) == 0) continue;
      std::memcpy(kept, row, width);
      MarkRows(y, y);
      changed = true;
    }
    if (!changed) return false;
  }
  pending_ = true;
  return true;
}

}  // namespace marl
