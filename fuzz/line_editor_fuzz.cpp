// The prompt's line editor fed any keys (the input's bytes in pairs: character, scan code):
// the line stays within 255 characters with its cursor inside it, the echo inside the
// screen's rows, and the item taken from the line holds at most what was typed.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/line_model.h"
#include "platform/program.h"
#include "platform/text_screen.h"

using marl::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The line alone, key by key.
  marl::LineModel line;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const marl::KeyCode key =
        data[i] ? marl::KeyCode::Char(data[i]) : marl::KeyCode::Scan(data[i + 1]);
    const marl::EditAction action = marl::ActionOfKey(key);
    if (action == marl::EditAction::kFinish || action == marl::EditAction::kBreak ||
        action == marl::EditAction::kTab)
      continue;
    line.Apply(action, static_cast<char>(key.code));
    Check(line.text().size() <= marl::kMaxLineLength, "the line holds at most 255 characters");
    Check(line.cursor() <= line.text().size(), "the cursor stays inside the line");
  }

  // The whole prompt on the screen, ended by Enter.
  marl::HeadlessHost host;
  host.stdout_redirected = true;  // a break ends without waiting for a key
  for (std::size_t i = 0; i + 1 < size; i += 2) host.Key(data[i], data[i + 1]);
  host.Key(13, 28);
  marl::RunProgram(host, [&] {
    marl::SetScreen(marl::ScreenMode::kGraphics, marl::kLeftOut, 0, 0);
    marl::SetTextCursor(marl::kTextRows, 1);  // the last row, where the editor prompts
    const std::string item = marl::ReadConsoleItem("");
    Check(item.size() <= marl::kMaxLineLength, "an item is at most a line");
    Check(marl::TextRow() >= 1 && marl::TextRow() <= marl::kTextRows, "the cursor is on a row");
    Check(marl::TextColumn() >= 1 && marl::TextColumn() <= marl::TextColumns() + 1,
          "the cursor is in a column");
  });
  return 0;
}
