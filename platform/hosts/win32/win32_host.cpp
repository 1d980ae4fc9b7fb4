// The desktop host on Windows: one Win32 window showing the page on view (win32_presenter.h),
// fullscreen on the monitor with Alt+Enter or F11 (win32_window.h), the window's keyboard as
// BIOS keys, its mouse for the mouse driver (with the moves the system merged recovered from
// its history), a tone for beeps, and the command interpreter as a process whose job ends
// with a close or Ctrl-Break. Plain Win32 API only.
#include <windows.h>
// after windows.h
#include <mmsystem.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/host.h"
#include "platform/hosts/desktop/child_process.h"
#include "platform/hosts/desktop/desktop_host.h"
#include "platform/hosts/desktop/desktop_options.h"
#include "platform/hosts/desktop/picture_fit.h"
#include "platform/hosts/win32/merged_moves.h"
#include "platform/hosts/win32/win32_clipboard.h"
#include "platform/hosts/win32/win32_keys.h"
#include "platform/hosts/win32/win32_presenter.h"
#include "platform/hosts/win32/win32_streams.h"
#include "platform/hosts/win32/win32_text.h"
#include "platform/hosts/win32/win32_window.h"

namespace marl {
namespace {

constexpr int kLargestFittingScale = 4;  // when the desktop cannot be asked
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFrameIntervalMs = 16;
constexpr int kDefaultRefreshRate = 60;
constexpr auto kFreshQueue = std::chrono::microseconds(200);
constexpr wchar_t kWindowClass[] = L"marledit";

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

// The system's history of the pointer's moves, in screen pixels, as MergedMoves reads it.
int SystemMoveHistory(const MovePoint& latest, std::span<MovePoint> out, void*) {
  MOUSEMOVEPOINT in{};
  in.x = latest.x & 0xFFFF;  // the history keeps 16 bits; left of the main monitor wraps
  in.y = latest.y & 0xFFFF;
  in.time = latest.time;
  std::array<MOUSEMOVEPOINT, kMoveHistoryLength> got{};
  const int n = GetMouseMovePointsEx(sizeof(MOUSEMOVEPOINT), &in, got.data(),
                                     static_cast<int>(std::min(out.size(), got.size())),
                                     GMMP_USE_DISPLAY_POINTS);
  if (n < 0) return -1;
  const auto wide = [](int v) { return v > 32767 ? v - 65536 : v; };
  for (int i = 0; i < n; ++i) {
    const MOUSEMOVEPOINT& p = got[static_cast<std::size_t>(i)];
    out[static_cast<std::size_t>(i)] = {wide(p.x), wide(p.y), static_cast<std::uint32_t>(p.time)};
  }
  return n;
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
  void ReadInput() override;
  void WaitForInput() override;
  bool HasPointer() const override { return true; }
  void PointerVisible(bool visible) override;
  void Beep() override;
  void ShowStatus(std::string_view status) override;
  bool IsDesktopWindow() const override { return true; }
  bool ShiftHeld() const override { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
  void PutClipboardText(std::string_view text) override { PutWindowsClipboard(window_, text); }
  std::optional<std::string> ClipboardText() override { return ReadWindowsClipboard(window_); }
  std::string DropHint() const override { return std::string(kDropHint); }
  void AcceptDrops(bool accept) override {
    accept_drops_ = accept;
    if (!accept) dropped_.reset();
    if (window_) DragAcceptFiles(window_, accept ? TRUE : FALSE);
  }
  std::optional<std::string> TakeDrop() override {
    Pump();
    auto folder = std::move(dropped_);
    dropped_.reset();
    return folder;
  }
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
  CommandResult Spawn(const ProgramCall& call,
                      const std::function<void(std::string_view)>& output) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Pump(bool always = false);
  void ToggleFullscreen();
  void AddKey(KeyResult key) {
    input_queue().AddKey(key);
    changed_since_wait_ = true;
  }
  void Move(LPARAM position);
  void AddPointer(int client_x, int client_y);
  void AddPicturePointer(int x, int y);
  void SetButton(int bit, bool down, LPARAM position);
  void ShowIfDue();
  void ReadConsoleKey();

  DesktopOptions options_;
  bool started_from_desktop_ = false;
  HWND window_ = nullptr;
  bool class_registered_ = false;
  Win32Presenter presenter_;
  Fullscreen fullscreen_;
  PacedTitle title_;
  bool changed_since_wait_ = false;  // the picture or the input, since the last wait
  std::chrono::steady_clock::time_point last_pump_{};
  bool tracking_leave_ = false;

  int buttons_ = 0;
  std::optional<PointerMove> last_move_;  // for the moves merged after it
  bool accept_drops_ = false;
  std::optional<std::string> dropped_;  // the game's folder a drop named

  std::vector<std::uint8_t> beep_wave_;
};

bool Win32Host::OpenDisplay() {
  if (window_) return true;  // a run after a drop keeps the window of the one before
  SetProcessDPIAware();      // the window's pixels are the screen's: no scaling behind our back
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  // A device context of the window's own: painting a band does not set one up each time.
  window_class.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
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
  int rate = kDefaultRefreshRate;
  MONITORINFOEXW monitor{};
  monitor.cbSize = sizeof(monitor);
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor) &&
      EnumDisplaySettingsW(monitor.szDevice, ENUM_CURRENT_SETTINGS, &mode) &&
      mode.dmDisplayFrequency > 1)
    rate = static_cast<int>(mode.dmDisplayFrequency);
  presenter_.Open(window_, aspect,
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(1.0 / rate)));
  // The frame as the window system made it: the window of the default size goes one step
  // down when the two do not fit the work area together.
  RECT outside{};
  RECT inside{};
  if (options_.scale == 0 && known && scale > 1 && GetWindowRect(window_, &outside) &&
      GetClientRect(window_, &inside)) {
    const int frame_width = static_cast<int>(outside.right - outside.left) - inside.right;
    const int frame_height = static_cast<int>(outside.bottom - outside.top) - inside.bottom;
    const int work_width = static_cast<int>(work.right - work.left);
    const int work_height = static_cast<int>(work.bottom - work.top);
    if (WindowWidth(scale) + frame_width > work_width ||
        WindowHeight(scale, aspect) + frame_height > work_height) {
      --scale;
      const int w = WindowWidth(scale) + frame_width;
      const int h = WindowHeight(scale, aspect) + frame_height;
      SetWindowPos(window_, nullptr,
                   static_cast<int>(work.left) + std::max((work_width - w) / 2, 0),
                   static_cast<int>(work.top) + std::max((work_height - h) / 2, 0), w, h,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ShowWindow(window_, SW_SHOWNORMAL);
  if (options_.fullscreen) ToggleFullscreen();
  presenter_.Show();
  return true;
}

void Win32Host::RestoreDisplay() {
  presenter_.Close();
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
      input_queue().AddClose();
      return 0;
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wparam);
      const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
      std::wstring name(length + 1, L'\0');
      if (accept_drops_ && length > 0 && DragQueryFileW(drop, 0, name.data(), length + 1) > 0) {
        name.resize(length);
        if (const auto folder = GameFolder(std::filesystem::path(name)))
          dropped_ = folder->string();
      }
      DragFinish(drop);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painting covers the whole client area
    case WM_PAINT: {
      PAINTSTRUCT paint;
      presenter_.Paint(BeginPaint(window_, &paint));
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_SIZE:
      presenter_.Invalidate();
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
      if (const auto key = KeyFromKeyDown(static_cast<unsigned>(wparam), ctrl, alt)) AddKey(*key);
      return 0;
    }
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return 0;  // no window menu from Alt or F10, no beep for Alt and a letter
    case WM_CHAR:
      if (const auto key =
              KeyFromChar(static_cast<unsigned>(wparam), Held(VK_CONTROL), Held(VK_MENU)))
        AddKey(*key);
      return 0;
    case WM_MOUSEMOVE:
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window_, 0};
        tracking_leave_ = TrackMouseEvent(&track) != 0;
      }
      Move(lparam);
      return 0;
    case WM_MOUSELEAVE: {
      tracking_leave_ = false;
      PointerState away = input_queue().current();
      away.away = true;
      input_queue().AddPointer(away);
      changed_since_wait_ = true;
      return 0;
    }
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

// A move as the message gives it, after the positions the system merged into it since the
// move before, in the order the pointer passed them. (Moves are merged only while no other
// mouse message comes between them, so the buttons are the same for all of them.)
void Win32Host::Move(LPARAM position) {
  POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  POINT on_screen = at;
  ClientToScreen(window_, &on_screen);
  const PictureFit fit = presenter_.Fit();
  const PointerMove latest{{static_cast<int>(on_screen.x), static_cast<int>(on_screen.y),
                            static_cast<std::uint32_t>(GetMessageTime())},
                           PictureColumn(fit, static_cast<int>(at.x)),
                           PictureRow(fit, static_cast<int>(at.y))};
  if (last_move_)
    for (const MovePoint& p : MergedMoves(*last_move_, latest, &SystemMoveHistory, nullptr)) {
      POINT client{p.x, p.y};
      ScreenToClient(window_, &client);
      AddPicturePointer(PictureColumn(fit, static_cast<int>(client.x)),
                        PictureRow(fit, static_cast<int>(client.y)));
    }
  last_move_ = latest;
  AddPicturePointer(latest.column, latest.row);
}

void Win32Host::AddPointer(int client_x, int client_y) {
  // Client coordinates, negative or past the edge while a button holds the capture.
  const PictureFit fit = presenter_.Fit();
  AddPicturePointer(PictureColumn(fit, client_x), PictureRow(fit, client_y));
}

// A pointer state at a pixel of the picture (beyond its edges while a button holds the
// capture).
void Win32Host::AddPicturePointer(int x, int y) {
  input_queue().AddPointer({buttons_, 2 * x, y});
  changed_since_wait_ = true;
  presenter_.SetPointer(ClampedPointerColumn(2 * x), ClampedPointerRow(y));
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
  AddPointer(GET_X_LPARAM(position), GET_Y_LPARAM(position));
}

void Win32Host::ShowStatus(std::string_view status) {
  title_.Set(WideFromUtf8(WindowTitle(status)));
  ShowIfDue();
}

void Win32Host::ShowIfDue() {
  presenter_.ShowIfDue();
  title_.ShowIfDue(window_);
}

void Win32Host::Present(const Frame& frame) {
  if (!presenter_.SetPicture(frame)) return;
  changed_since_wait_ = true;
  ShowIfDue();
}

void Win32Host::ToggleFullscreen() {
  if (fullscreen_.Toggle(window_)) presenter_.Invalidate();
}

CommandResult Win32Host::Spawn(const ProgramCall& call,
                               const std::function<void(std::string_view)>& output) {
  // The window repaints and answers while the program runs; keys typed meanwhile wait.
  return RunChild(call, output, [this] {
    if (!window_) return CommandStop::kNone;
    Pump(true);
    ShowIfDue();
    return WatchInput(input_queue(), input_queue().CloseRequested());
  });
}

// Reads the message queue, unless it was read a moment ago (within one turn of the program:
// the keyboard poll and the mouse read right after it): each read is a call into the
// system, and under wine a round trip to its server.
void Win32Host::Pump(bool always) {
  if (!window_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!always && now - last_pump_ < kFreshQueue) return;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  last_pump_ = std::chrono::steady_clock::now();
}

// Without the window, keys come from the console.
void Win32Host::ReadConsoleKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsConsole(input)) {
    input_queue().AddClose();  // nowhere to read a key from
    return;
  }
  DWORD waiting = 0;
  while (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
    INPUT_RECORD record{};
    DWORD n = 0;
    if (!ReadConsoleInputW(input, &record, 1, &n) || n != 1) break;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const wchar_t c = record.Event.KeyEvent.uChar.UnicodeChar;
    if (c != 0 && c < 256) {
      input_queue().AddKey({static_cast<std::uint8_t>(c == L'\n' ? 13 : c), 0});
      return;
    }
  }
}

void Win32Host::ReadInput() {
  if (!window_) return ReadConsoleKey();
  Pump();
  ShowIfDue();
}

void Win32Host::WaitForInput() {
  if (!window_) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (IsConsole(input)) WaitForSingleObject(input, 100);
    return;
  }
  if (input_queue().Pending() || input_queue().CloseRequested()) return;
  ShowIfDue();
  // A held button repaints the same column every turn: once a frame is enough, and once the
  // turns with the same input change nothing, input is waited for: the next turn would be
  // the same again. A change not yet shown waits for its display refresh.
  DWORD timeout = buttons_ != 0 && changed_since_wait_ ? kFrameIntervalMs : INFINITE;
  changed_since_wait_ = false;
  for (const int due : {presenter_.MillisecondsUntilDue(), title_.MillisecondsUntilDue()})
    if (due >= 0) timeout = std::min(timeout, static_cast<DWORD>(due));
  // Returns at once when messages wait that were not read yet.
  MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  Pump(true);
  ShowIfDue();
}

void Win32Host::PointerVisible(bool visible) {
  presenter_.SetPointerVisible(visible);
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
  // A report that waits for its key shows until then in the window, opened for it where the
  // program had none yet (a missing game, with the drop hint), or on the console.
  if (waits_for_key) {
    if (window_) {
      presenter_.Show();
      title_.Show(window_);
    }
    return;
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
