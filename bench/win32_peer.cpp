// The yardstick for the Windows window figures: a bare Win32 program that stretches a
// changing 320x200 8-bit DIB onto its whole client area every 16 ms (nearest neighbour), in a
// window the size marledit opens with square pixels at scale 4 (1280x800), or 320N x 240N with
// --four-three. It draws a white row 181 like the editor's separator, so that its first frame
// can be seen in the same place. With --only-read it paints that first frame alone and then
// only reads its messages, waiting for each: the least a window pays for the moves it gets.
// A held button captures the mouse, as in the editor, so that a drag brings both the same
// messages. At each release of the left button it writes on its standard output how many
// moves it was given while the button was held, and over how long: "moves N ms T". Runs until
// its window is closed or it is killed.
#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kScale = 4;

// The moves of the drag under way, and when it began, by the messages' clock.
DWORD drag_moves = 0;
LONG drag_began = 0;

struct PaletteBitmapInfo {
  BITMAPINFOHEADER header{};
  std::array<RGBQUAD, 256> colours{};
};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_MOUSEMOVE && (wparam & MK_LBUTTON)) ++drag_moves;
  if (message == WM_LBUTTONDOWN) {
    SetCapture(window);
    drag_moves = 0;
    drag_began = GetMessageTime();
  }
  if (message == WM_LBUTTONUP) {
    ReleaseCapture();
    char line[64];
    const int n = std::snprintf(line, sizeof(line), "moves %lu ms %ld\n",
                                static_cast<unsigned long>(drag_moves),
                                static_cast<long>(GetMessageTime() - drag_began));
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(n), &written, nullptr);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  SetProcessDPIAware();
  const bool four_three = std::strstr(command_line, "--four-three") != nullptr;
  const bool only_read = std::strstr(command_line, "--only-read") != nullptr;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"win32_peer";
  if (!RegisterClassExW(&window_class)) return 1;
  RECT outer{0, 0, 320 * kScale, (four_three ? 240 : 200) * kScale};
  AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const HWND window = CreateWindowExW(
      0, L"win32_peer", L"win32_peer", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
      outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWNORMAL);

  PaletteBitmapInfo info;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 320;
  info.header.biHeight = -200;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = 16;
  info.colours[15] = {255, 255, 255, 0};
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  std::memset(pixels.data() + 181 * 320, 15, 320);

  // Messages are read as they come; a frame is painted when its 16 ms are due, not sooner.
  const DWORD start = GetTickCount();
  for (DWORD frame = 0;; ++frame) {
    const DWORD column = frame % 320;  // something new every frame
    for (DWORD y = 0; y < 180; ++y) pixels[y * 320 + column] ^= 15;
    RECT client{};
    GetClientRect(window, &client);
    const HDC dc = GetDC(window);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, 320, 200, pixels.data(),
                  reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
    const DWORD next = start + (frame + 1) * 16;
    for (;;) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return 0;
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      const auto left = static_cast<LONG>(next - GetTickCount());
      if (left <= 0 && !only_read) break;
      MsgWaitForMultipleObjectsEx(0, nullptr, only_read ? INFINITE : static_cast<DWORD>(left),
                                  QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }
}
