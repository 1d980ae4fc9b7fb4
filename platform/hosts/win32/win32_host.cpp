// The desktop host on Windows: one Win32 window showing the page on view as an 8-bit DIB, with
// square pixels at a whole-number scale or at the 4:3 shape (whole steps by nearest
// neighbour, then a smooth stretch), fullscreen on the monitor with Alt+Enter or F11, the
// window's keyboard as BIOS keys, its mouse for the mouse driver, a tone for beeps, and the
// command interpreter as a process whose job ends with a close or Ctrl-Break. Plain Win32
// API only.
#include <windows.h>
// after windows.h
#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "platform/frame.h"
#include "platform/host.h"
#include "platform/hosts/desktop/child_process.h"
#include "platform/hosts/desktop/desktop_host.h"
#include "platform/hosts/desktop/desktop_options.h"
#include "platform/hosts/desktop/input_queue.h"
#include "platform/hosts/desktop/picture_fit.h"
#include "platform/hosts/desktop/pointer_arrow.h"
#include "platform/hosts/win32/win32_keys.h"
#include "platform/hosts/win32/win32_streams.h"

namespace marl {
namespace {

constexpr int kLargestFittingScale = 4;  // when the desktop cannot be asked
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFrameIntervalMs = 16;
constexpr auto kMinRenderInterval = std::chrono::milliseconds(4);
constexpr wchar_t kWindowClass[] = L"marledit";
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

// A memory device context with a bitmap of its own selected into it, for the picture's whole
// steps before the smooth stretch.
class StepBitmap {
 public:
  StepBitmap() = default;
  StepBitmap(const StepBitmap&) = delete;
  StepBitmap& operator=(const StepBitmap&) = delete;
  ~StepBitmap() { Free(); }

  // The device context of a `width` x `height` bitmap compatible with `dc`, or null.
  HDC Get(HDC dc, int width, int height) {
    if (memory_ && width == width_ && height == height_) return memory_;
    Free();
    memory_ = CreateCompatibleDC(dc);
    bitmap_ = CreateCompatibleBitmap(dc, width, height);
    if (!memory_ || !bitmap_) {
      Free();
      return nullptr;
    }
    previous_ = SelectObject(memory_, bitmap_);
    width_ = width;
    height_ = height;
    return memory_;
  }
  void Free() {
    if (memory_ && previous_) SelectObject(memory_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (memory_) DeleteDC(memory_);
    memory_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
    width_ = height_ = 0;
  }

 private:
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// 800 Hz square wave for a quarter of a second, as the PC speaker gives it, as a WAV file.
std::vector<std::uint8_t> BeepWave() {
  constexpr std::uint32_t kRate = 22050;
  constexpr std::uint32_t kSamples = kRate / 4;
  constexpr std::uint32_t kDataBytes = kSamples * 2;
  std::vector<std::uint8_t> wave;
  auto put = [&wave](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wave.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  auto tag = [&wave](const char* four) { wave.insert(wave.end(), four, four + 4); };
  tag("RIFF");
  put(36 + kDataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kRate, 4);
  put(kRate * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(kDataBytes, 4);
  for (std::uint32_t i = 0; i < kSamples; ++i)
    put(static_cast<std::uint16_t>(((i * 800 * 2 / kRate) % 2) ? 6000 : -6000), 2);
  return wave;
}

// A start from a console gives the program that console's standard streams before anything
// runs: the help, the version and the words about a bad option are written there too.
[[maybe_unused]] const bool parent_console_attached = (AttachParentConsole(), true);

bool Held(int virtual_key) {
  return GetKeyState(virtual_key) < 0;
}

class Win32Host final : public Host {
 public:
  explicit Win32Host(const DesktopOptions& options) : options_(options) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    started_from_desktop_ = options_.desktop || (!IsConsole(in) && !IsRedirected(in) &&
                                                 !IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) &&
                                                 !IsRedirected(GetStdHandle(STD_OUTPUT_HANDLE)));
  }
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;
  ~Win32Host() override {
    if (!beep_wave_.empty()) PlaySoundA(nullptr, nullptr, 0);
    RestoreDisplay();
  }

  bool OpenDisplay() override;
  void Present(const Frame& frame) override;
  void RestoreDisplay() override;
  void KeepTextScreen(std::string_view text) override;
  std::optional<KeyResult> TakeKey() override;
  void WaitForInput() override;
  bool CloseRequested() const override { return close_requested_; }
  void ClearCloseRequest() override { close_requested_ = false; }
  bool HasPointer() const override { return true; }
  PointerState TakePointer() override;
  bool PointerPending() const override { return input_.PointerPending(); }
  void PointerVisible(bool visible) override;
  void Beep() override;
  bool StdinRedirected() const override { return IsRedirected(GetStdHandle(STD_INPUT_HANDLE)); }
  bool StdoutRedirected() const override { return !IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }
  bool StdinIsConsole() const override { return IsConsole(GetStdHandle(STD_INPUT_HANDLE)); }
  bool StartedFromDesktop() const override { return started_from_desktop_; }
  void WriteDiagnostic(std::string_view line) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
  }
  std::string FolderHint() const override { return StartHint(); }
  std::optional<std::uint8_t> ReadStdinByte() override {
    return ReadByte(GetStdHandle(STD_INPUT_HANDLE));
  }
  void WriteStdout(std::string_view bytes) override {
    WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
  }
  void ShowFatalReport(std::string_view text, bool waits_for_key) override;
  CommandResult Spawn(const std::string& program, const std::string& tail,
                      const std::function<void(std::string_view)>& output) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Pump();
  void ToggleFullscreen();
  void AddPointer(LPARAM position);
  void SetButton(int bit, bool down, LPARAM position);
  PictureFit Fit() const;
  void Paint(HDC dc);
  void Render();
  void RenderIfDue();
  std::optional<KeyResult> ConsoleKey();

  DesktopOptions options_;
  bool started_from_desktop_ = false;
  HWND window_ = nullptr;
  bool fullscreen_ = false;
  WINDOWPLACEMENT windowed_placement_{};
  bool class_registered_ = false;
  std::vector<std::uint8_t> picture_ = std::vector<std::uint8_t>(kPageSize, kBlack);
  std::vector<std::uint8_t> shown_;  // the picture with the pointer drawn over it
  int picture_width_ = kScreenWidth;
  int picture_height_ = kScreenHeight;
  StepBitmap steps_;  // the 4:3 look's whole steps
  bool render_pending_ = false;
  std::chrono::steady_clock::time_point last_render_{};

  InputQueue input_;
  int buttons_ = 0;
  bool pointer_visible_ = false;
  bool close_requested_ = false;

  std::vector<std::uint8_t> beep_wave_;
};

bool Win32Host::OpenDisplay() {
  SetProcessDPIAware();  // the window's pixels are the screen's: no scaling behind our back
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  // The program's own icon (resource 1), where the build gave it one.
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  if (!window_class.hIcon) window_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  window_class.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&window_class)) return false;
  class_registered_ = true;

  // The window is whole pre-scale steps of the picture: the number asked for, or the largest
  // that fits the desktop's work area.
  const Aspect aspect = options_.aspect;
  int scale = options_.scale;
  RECT work{0, 0, WindowWidth(kLargestFittingScale), WindowHeight(kLargestFittingScale, aspect)};
  const bool known = SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (scale == 0) {
    scale = kLargestFittingScale;
    if (known)
      scale = LargestScale(static_cast<int>(work.right - work.left),
                           static_cast<int>(work.bottom - work.top), aspect);
  }
  RECT outer{0, 0, WindowWidth(scale), WindowHeight(scale, aspect)};
  AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
  const int width = static_cast<int>(outer.right - outer.left);
  const int height = static_cast<int>(outer.bottom - outer.top);
  const int x =
      static_cast<int>(work.left) + (static_cast<int>(work.right - work.left) - width) / 2;
  const int y =
      static_cast<int>(work.top) + (static_cast<int>(work.bottom - work.top) - height) / 2;
  window_ = CreateWindowExW(0, kWindowClass, L"marledit", kWindowStyle, std::max(x, 0),
                            std::max(y, 0), width, height, nullptr, nullptr, instance, this);
  if (!window_) return false;
  ShowWindow(window_, SW_SHOWNORMAL);
  if (options_.fullscreen) ToggleFullscreen();
  render_pending_ = true;
  Render();
  return true;
}

void Win32Host::RestoreDisplay() {
  steps_.Free();
  if (window_) {
    ReleaseCapture();
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (class_registered_) UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
  class_registered_ = false;
}

LRESULT CALLBACK Win32Host::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (!host || host->window_ != window) return DefWindowProcW(window, message, wparam, lparam);
  return host->Handle(message, wparam, lparam);
}

LRESULT Win32Host::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      close_requested_ = true;
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painting covers the whole client area
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window_, &paint);
      Paint(dc);
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_SIZE:
      render_pending_ = true;
      return 0;
    case WM_GETMINMAXINFO: {
      // The window does not shrink below one step of the picture.
      RECT outer{0, 0, WindowWidth(1), WindowHeight(1, options_.aspect)};
      AdjustWindowRectEx(&outer, kWindowStyle, FALSE, 0);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(nullptr);  // the picture draws its own pointer
        return TRUE;
      }
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const bool ctrl = Held(VK_CONTROL);
      const bool alt = Held(VK_MENU);
      if (message == WM_SYSKEYDOWN && wparam == VK_F4 && alt && !ctrl) break;  // closes
      // The window's own keys: they never reach the program.
      if (wparam == VK_F11 || (wparam == VK_RETURN && alt && !ctrl)) {
        if ((lparam & (1 << 30)) == 0) ToggleFullscreen();  // not a repeat
        return 0;
      }
      if (const auto key = KeyFromKeyDown(static_cast<unsigned>(wparam), ctrl, alt))
        input_.AddKey(*key);
      return 0;
    }
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return 0;  // no window menu from Alt or F10, no beep for Alt and a letter
    case WM_CHAR:
      if (const auto key =
              KeyFromChar(static_cast<unsigned>(wparam), Held(VK_CONTROL), Held(VK_MENU)))
        input_.AddKey(*key);
      return 0;
    case WM_MOUSEMOVE:
      AddPointer(lparam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      SetButton(1, message == WM_LBUTTONDOWN, lparam);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      SetButton(2, message == WM_RBUTTONDOWN, lparam);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      SetButton(4, message == WM_MBUTTONDOWN, lparam);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

PictureFit Win32Host::Fit() const {
  RECT client{};
  GetClientRect(window_, &client);
  return FitPicture(static_cast<int>(client.right), static_cast<int>(client.bottom),
                    options_.aspect, picture_width_, picture_height_);
}

void Win32Host::AddPointer(LPARAM position) {
  // Client coordinates, negative or past the edge while a button holds the capture.
  const PictureFit fit = Fit();
  const int x = PictureColumn(fit, GET_X_LPARAM(position));
  const int y = PictureRow(fit, GET_Y_LPARAM(position));
  input_.AddPointer({buttons_, 2 * x, y});
  if (pointer_visible_) render_pending_ = true;
}

void Win32Host::SetButton(int bit, bool down, LPARAM position) {
  // A drag goes on outside the window, as long as a button is held.
  if (down) {
    if (buttons_ == 0) SetCapture(window_);
    buttons_ |= bit;
  } else {
    buttons_ &= ~bit;
    if (buttons_ == 0) ReleaseCapture();
  }
  AddPointer(position);
}

void Win32Host::Paint(HDC dc) {
  shown_ = picture_;
  if (pointer_visible_) {
    const int per_pixel = picture_width_ / kScreenWidth;  // 2 on the 80-column text screen
    const int left = std::clamp(input_.current().x2, 0, 639) / 2;
    const int top = std::clamp(input_.current().y, 0, 199);
    for (int row = 0; row < kArrowHeight && top + row < picture_height_; ++row)
      for (int column = 0; column < kArrowWidth && left + column < kScreenWidth; ++column) {
        const char c = kArrow[static_cast<std::size_t>(row)][column];
        if (c == '.') continue;
        for (int i = 0; i < per_pixel; ++i)
          shown_[static_cast<std::size_t>((top + row) * picture_width_ +
                                          (left + column) * per_pixel + i)] =
              c == 'X' ? kBlack : kWhite;
      }
  }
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
  const PaletteBitmapInfo info = MakeBitmapInfo(picture_width_, picture_height_);
  const auto* bits = reinterpret_cast<const BITMAPINFO*>(&info);
  if (options_.aspect == Aspect::kFourThree) {
    // Whole steps on each axis by nearest neighbour, then smoothly onto the 4:3 rectangle.
    const int width = picture_width_ * box.across;
    const int height = picture_height_ * box.down;
    if (const HDC steps = steps_.Get(dc, width, height)) {
      SetStretchBltMode(steps, COLORONCOLOR);
      StretchDIBits(steps, 0, 0, width, height, 0, 0, picture_width_, picture_height_,
                    shown_.data(), bits, DIB_RGB_COLORS, SRCCOPY);
      SetStretchBltMode(dc, HALFTONE);
      SetBrushOrgEx(dc, 0, 0, nullptr);
      StretchBlt(dc, box.x, box.y, box.width, box.height, steps, 0, 0, width, height, SRCCOPY);
      return;
    }
  }
  SetStretchBltMode(dc, COLORONCOLOR);  // nearest neighbour
  StretchDIBits(dc, box.x, box.y, box.width, box.height, 0, 0, picture_width_, picture_height_,
                shown_.data(), bits, DIB_RGB_COLORS, SRCCOPY);
}

void Win32Host::Render() {
  if (!window_ || !render_pending_) return;
  render_pending_ = false;
  last_render_ = std::chrono::steady_clock::now();
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
}

void Win32Host::RenderIfDue() {
  if (render_pending_ && std::chrono::steady_clock::now() - last_render_ >= kMinRenderInterval)
    Render();
}

void Win32Host::Present(const Frame& frame) {
  if (!window_) return;
  const auto size = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  if (frame.pixels.size() < size) return;
  if (frame.width == picture_width_ && frame.height == picture_height_ &&
      std::memcmp(picture_.data(), frame.pixels.data(), size) == 0)
    return;
  picture_width_ = frame.width;
  picture_height_ = frame.height;
  picture_.assign(frame.pixels.begin(), frame.pixels.begin() + static_cast<std::ptrdiff_t>(size));
  render_pending_ = true;
  RenderIfDue();
}

void Win32Host::ToggleFullscreen() {
  // Fullscreen is a window without a frame over the whole monitor; the picture is letterboxed
  // in it as in any window.
  if (!window_) return;
  if (!fullscreen_) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    windowed_placement_.length = sizeof(windowed_placement_);
    if (!GetWindowPlacement(window_, &windowed_placement_) ||
        !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor))
      return;
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    SetWindowLongPtrW(window_, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPlacement(window_, &windowed_placement_);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  fullscreen_ = !fullscreen_;
  render_pending_ = true;
}

CommandResult Win32Host::Spawn(const std::string& program, const std::string& tail,
                               const std::function<void(std::string_view)>& output) {
  // The window repaints and answers while the program runs; keys typed meanwhile wait.
  return RunChild(program, tail, output, [this] {
    if (!window_) return CommandStop::kNone;
    Pump();
    input_.DropPointers();
    RenderIfDue();
    if (close_requested_) return CommandStop::kClose;
    return input_.TakeBreak() ? CommandStop::kBreak : CommandStop::kNone;
  });
}

void Win32Host::Pump() {
  if (!window_) return;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::optional<KeyResult> Win32Host::ConsoleKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsConsole(input)) {
    close_requested_ = true;  // nowhere to read a key from
    return std::nullopt;
  }
  DWORD waiting = 0;
  while (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
    INPUT_RECORD record{};
    DWORD n = 0;
    if (!ReadConsoleInputW(input, &record, 1, &n) || n != 1) break;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const wchar_t c = record.Event.KeyEvent.uChar.UnicodeChar;
    if (c != 0 && c < 256) return KeyResult{static_cast<std::uint8_t>(c == L'\n' ? 13 : c), 0};
  }
  return std::nullopt;
}

std::optional<KeyResult> Win32Host::TakeKey() {
  if (!window_) return ConsoleKey();
  Pump();
  RenderIfDue();
  return input_.TakeKey();
}

PointerState Win32Host::TakePointer() {
  Pump();
  return input_.TakePointer();
}

void Win32Host::WaitForInput() {
  if (!window_) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (IsConsole(input)) WaitForSingleObject(input, 100);
    return;
  }
  Pump();
  if (input_.Pending() || close_requested_) return;
  Render();
  // A held button repaints the same column every turn: once a frame is enough.
  MsgWaitForMultipleObjectsEx(0, nullptr, buttons_ != 0 ? kFrameIntervalMs : INFINITE, QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
  Pump();
}

void Win32Host::PointerVisible(bool visible) {
  pointer_visible_ = visible;
  render_pending_ = true;
}

void Win32Host::Beep() {
  if (beep_wave_.empty()) beep_wave_ = BeepWave();
  PlaySoundA(reinterpret_cast<LPCSTR>(beep_wave_.data()), nullptr,
             SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

void Win32Host::KeepTextScreen(std::string_view text) {
  if (IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {
    WriteStdout(text);
    WriteStdout("\r\n");
  } else {
    const std::string message(text);
    MessageBoxA(nullptr, message.c_str(), "marledit", MB_OK | MB_ICONINFORMATION);
  }
}

void Win32Host::ShowFatalReport(std::string_view text, bool waits_for_key) {
  if (window_ && waits_for_key) {
    Render();
    return;  // the report shows in the window until the key
  }
  // Otherwise the report is on standard output, on the console or where it was sent; only a
  // start from the desktop has nowhere to show it but a message box.
  if (!started_from_desktop_) return;
  std::string message;
  for (char c : text)
    if (c != '\r') message += c;
  while (!message.empty() && message.front() == '\n') message.erase(0, 1);
  MessageBoxA(window_, message.c_str(), "marledit", MB_OK | MB_ICONERROR);
}

}  // namespace

std::unique_ptr<Host> MakeDesktopHost(const DesktopOptions& options) {
  return std::make_unique<Win32Host>(options);
}

}  // namespace marl
