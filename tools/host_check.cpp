// host_check: the desktop host on its own. A window with the 16 colours and a line of text;
// every key it gets is written to standard output as "key CH SCAN" and every change of the
// pointer as "pointer BUTTONS X Y" (x in driver units). Esc ends it with status 0.
#include <cstdint>
#include <cstdio>
#include <string>

#include "mouse/mouse.h"
#include "platform/display.h"
#include "platform/hosts/desktop/desktop_host.h"
#include "platform/keyboard.h"
#include "platform/line_drawing.h"
#include "platform/program.h"
#include "platform/text_screen.h"

namespace {

void Report(const char* format, int a, int b, int c = 0) {
  char line[64];
  std::snprintf(line, sizeof(line), format, a, b, c);
  marl::WriteStdout(line);
}

void Body() {
  using namespace marl;
  SetScreen(ScreenMode::kGraphics, kLeftOut, 0);
  for (int colour = 0; colour < 16; ++colour) FillBox(colour * 20, 0, colour * 20 + 19, 99, colour);
  DrawLine(0, 199, 319, 100, 15);
  SetTextCursor(14, 1);
  WriteText("host check: Esc ends", true);
  FlushDisplay();
  if (MouseReset() == 0) EndProgram(1);
  MouseShow();
  std::int16_t shown[3] = {-1, -1, -1};
  for (;;) {
    const KeyCode key = PollKey();
    if (key.kind == KeyCode::Kind::kChar) Report("key %d 0\n", key.code, 0);
    if (key.kind == KeyCode::Kind::kScan) Report("key 0 %d\n", key.code, 0);
    if (key.IsChar(27)) EndProgram();
    std::int16_t buttons = 0, x = 0, y = 0;
    MouseStatus(buttons, x, y);
    if (buttons != shown[0] || x != shown[1] || y != shown[2]) {
      Report("pointer %d %d %d\n", buttons, x, y);
      shown[0] = buttons;
      shown[1] = x;
      shown[2] = y;
    }
  }
}

}  // namespace

int main() {
  marl::DesktopOptions options;
  options.aspect = marl::Aspect::kSquare;  // a pixel of the picture is whole window pixels
  const auto host = marl::MakeDesktopHost(options);
  return marl::RunProgram(*host, Body);
}
