// The console fed what an interpreter writes, any bytes, on the 40- and 80-column grids and
// over the graphics: the cursor stays inside the screen, and the bytes written one by one
// leave the same screen as written at once.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/program.h"
#include "platform/text_screen.h"

using marl::fuzz::Check;

namespace {

struct Screen {
  std::vector<std::uint8_t> pixels;
  std::string text;
  int row = 0, column = 0;
};

// The first byte chooses the screen (graphics, 40 or 80 columns), the next two the cursor.
Screen Write(const std::uint8_t* data, std::size_t size, bool at_once) {
  marl::HeadlessHost host;
  Screen screen;
  marl::RunProgram(host, [&] {
    const int kind = data[0] % 3;
    if (kind == 0) {
      marl::SetScreen(marl::ScreenMode::kGraphics, marl::kLeftOut, 0, 0);
    } else {
      marl::SetScreen(marl::ScreenMode::kText, 0, 0);
      marl::SetTextWidth(kind == 1 ? 40 : 80);
    }
    const int columns = marl::TextColumns();
    marl::SetTextCursor(1 + data[1] % marl::kTextRows, 1 + data[2] % columns);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    if (at_once) {
      marl::WriteConsole(bytes);
    } else {
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        marl::WriteConsole(bytes.substr(i, 1));
        Check(marl::TextRow() >= 1 && marl::TextRow() <= marl::kTextRows, "the cursor is on a row");
        Check(marl::TextColumn() >= 1 && marl::TextColumn() <= columns + 1,
              "the cursor is in a column or just past the last");
      }
    }
    const auto page = marl::PagePixels(0);
    screen.pixels.assign(page.begin(), page.end());
    screen.text = marl::TextScreenContents();
    screen.row = marl::TextRow();
    screen.column = marl::TextColumn();
  });
  return screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const Screen each = Write(data, size, false);
  const Screen once = Write(data, size, true);
  Check(each.row == once.row && each.column == once.column, "the cursor ends in one place");
  Check(each.text == once.text && each.pixels == once.pixels, "the screen ends the same");
  return 0;
}
