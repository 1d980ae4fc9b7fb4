/*
 * Turns a key press into a change of the range, the terrain or the copied piece. UseTool takes the
 * keys that work without a range itself and hands the rest to UseRangeTool once Range is set. The
 * shape functions of formats do the work on the heights, writing into Heights between BeginStep
 * and EndStep, so that one key makes one step. Keys that need a column get it from
 * ColumnUnderPointer; with no column there they change nothing but still count as used.
 */
#include "editor/tools.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/commands.h"
#include "editor/history.h"
#include "editor/layout.h"
#include "editor/state.h"
#include "editor/status.h"
#include "editor/view.h"
#include "formats/terrain_shapes.h"
#include "platform/clipboard.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/text_screen.h"

namespace marl {
namespace {

using formats::ColumnRange;

// The heights the editor itself sets.
constexpr int kLowest = HeightOfRow(kViewLastRow - 1);  // 20
constexpr int kHighest = HeightOfRow(0);                // 199

// Control characters carry their letter's place in the alphabet: H is the 8th and V the 22nd.
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCtrlV = 22;

std::span<std::int16_t> Terrain() {
  return Heights;
}

// Range must be set, since it is read unchecked; UseTool tests it before a range tool runs.
ColumnRange RangeColumns() {
  return formats::RangeOf(Range->first, Range->last);
}

// A tool's change of the terrain, from `before`, ends as one step; the view is drawn anew
// when it changed anything.
void EndToolStep(const HeightArray& before) {
  EndStep();
  if (Heights != before) DrawView(ViewLeft);
}

// The first press sets both ends to the same column. After that each end moves alone and may pass
// the other: with both at 50, `[` over column 80 leaves first 80 and last 50.
void SetRangeEnd(bool first) {
  const auto column = ColumnUnderPointer();
  if (!column) return;
  if (!Range)
    Range = RangeEnds{*column, *column};
  else
    (first ? Range->first : Range->last) = *column;
  DrawView(ViewLeft);
}

// A whole number from 20 to 199, blanks around it allowed.
std::optional<int> ParseFillHeight(std::string_view text) {
  // from_chars skips no blanks, so they are cut off here; `end` must then reach the end of the
  // text, which refuses "50x" and "12 0".
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.front() == '-')
    return std::nullopt;
  if (value < kLowest || value > kHighest) return std::nullopt;
  return value;
}

void FillRange() {
  ShowPlainStatus();
  SetTextCursor(kPromptRow, 1);
  WriteText("Height: ", false);
  const std::string line = ReadConsoleLine("Height");
  if (line.find_first_not_of(' ') != std::string::npos) {
    if (const auto height = ParseFillHeight(line)) {
      // The step opens after the number has passed, so a blank line or a refused one leaves no
      // step open.
      BeginStep();
      formats::Fill(Terrain(), RangeColumns(), *height);
      EndStep();
    } else {
      ShowPromptMessage("Height 20 to 199", true);
    }
  }
  FinishCommand();
}

void CopyToClipboard() {
  Copied = formats::CopyRange(Terrain(), RangeColumns());
  PutClipboard(formats::HeightListText(Copied));
}

void PasteAtPointer(std::span<const std::int16_t> piece) {
  const auto column = ColumnUnderPointer();
  if (!column || piece.empty()) return;
  const HeightArray before = Heights;
  BeginStep();
  formats::Paste(Terrain(), *column, piece);
  EndToolStep(before);
}

void PasteClipboard() {
  // Checked before the clipboard is read, so that a press away from the editable rows brings up no
  // message.
  if (!ColumnUnderPointer()) return;
  const auto text = ReadClipboard();
  std::vector<std::int16_t> piece;
  ShowPlainStatus();
  if (!text) {
    ShowPromptMessage("The clipboard holds no text", true);
  } else if (!formats::ParseHeightList(*text, kLowest, kHighest, kColumns, piece)) {
    ShowPromptMessage("Clipboard: heights 20 to 199 only", true);
  } else {
    PasteAtPointer(piece);
    return;
  }
  FinishCommand();
}

// The tools that need a range; false for any other key.
bool UseRangeTool(char letter) {
  if (letter == 'f') {
    FillRange();
    return true;
  }
  if (letter == 'c') {
    CopyToClipboard();
    return true;
  }
  // Tested before BeginStep, so a key that is no tool's opens no step.
  if (std::string_view("lsm+=-").find(letter) == std::string_view::npos) return false;
  const HeightArray before = Heights;
  BeginStep();
  const ColumnRange range = RangeColumns();
  if (letter == 'l') formats::Ramp(Terrain(), range);
  if (letter == 's') formats::Smooth(Terrain(), range);
  if (letter == 'm') formats::Mirror(Terrain(), range);
  if (letter == '+' || letter == '=') formats::Raise(Terrain(), range, 1, kLowest, kHighest);
  if (letter == '-') formats::Raise(Terrain(), range, -1, kLowest, kHighest);
  EndToolStep(before);
  return true;
}

}  // namespace

bool UseTool(KeyCode key) {
  if (key == KeyCode::Scan(kScanF4)) {
    ShowPlainStatus();
    ReferenceCommand(Reference);
    return true;
  }
  if (key.kind != KeyCode::Kind::kChar) return false;
  const auto letter =
      static_cast<char>(key.code >= 'A' && key.code <= 'Z' ? key.code - 'A' + 'a' : key.code);
  switch (letter) {
    case '[':
    case ',':
      SetRangeEnd(true);
      return true;
    case ']':
    case '.':
      SetRangeEnd(false);
      return true;
    case static_cast<char>(kBackspace):
      if (Range) {
        Range.reset();
        DrawView(ViewLeft);
      }
      return true;
    case 'v':
      PasteAtPointer(Copied);
      return true;
    case static_cast<char>(kCtrlV):
      PasteClipboard();
      return true;
    default:
      break;
  }
  // Without a range the range letters are reported as not used, while Backspace is still taken.
  if (!Range) return false;
  return UseRangeTool(letter);
}

}  // namespace marl
