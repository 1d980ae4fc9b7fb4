#include "platform/console.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/current_host.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/line_drawing.h"
#include "platform/line_model.h"
#include "platform/program_end.h"
#include "platform/text_screen.h"

namespace marl {
namespace {

constexpr int kCursorColour = 15;

// The echo of the line on the screen: the text cells it has taken. Cells are taken as the
// line grows, from the cursor on, and move up with the rows when the screen scrolls.
class LineEcho {
 public:
  LineEcho() : next_row_(TextRow()), next_column_(TextColumn()) {}

  // The screen column of the line's character `index`.
  int ColumnOf(std::size_t index) {
    TakeCells(index + 1);
    return cells_[index].second;
  }

  void PlaceCursor(std::size_t index) {
    TakeCells(index + 1);
    const auto [row, column] = cells_[index];
    if (row >= 1) SetTextCursor(row, column);
  }

  // Every cell the line has taken shows its character or a blank, and the cell of the
  // cursor is underlined while the line is edited.
  void Show(const LineModel& line, bool with_cursor = true) {
    const std::string& text = line.text();
    const std::size_t cursor = line.cursor();
    const std::size_t count = std::max({text.size(), shown_, cursor + 1});
    TakeCells(count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto [row, column] = cells_[i];
      if (row < 1) continue;
      SetTextCursor(row, column);
      WriteText(std::string(1, i < text.size() ? text[i] : ' '), false);
    }
    shown_ = std::max(text.size(), cursor + 1);
    PlaceCursor(cursor);
    const auto [row, column] = cells_[cursor];
    if (with_cursor && row >= 1)
      FillBox((column - 1) * 8, row * 8 - 1, column * 8 - 1, row * 8 - 1, kCursorColour);
  }

 private:
  // Takes cells until there are `count`.
  void TakeCells(std::size_t count) {
    while (cells_.size() < count) {
      if (next_column_ > TextColumns()) {
        if (next_row_ >= kScrollRows) {
          SetTextCursor(kScrollRows, 1);
          WriteText("", true);  // scrolls rows 1 to 24
          for (auto& cell : cells_)
            if (cell.first <= kScrollRows) --cell.first;
          next_row_ = kScrollRows;
        } else {
          ++next_row_;
        }
        next_column_ = 1;
      }
      cells_.emplace_back(next_row_, next_column_++);
    }
  }

  std::vector<std::pair<int, int>> cells_;
  std::size_t shown_ = 0;
  int next_row_;
  int next_column_;
};

// Blanks up to the next tab stop of the screen, every 8 columns; false when the line filled.
bool TypeTab(LineModel& line, LineEcho& echo) {
  do {
    if (!line.Type(' ')) return false;
  } while ((echo.ColumnOf(line.cursor()) - 1) % 8 != 0);
  return true;
}

}  // namespace

std::string ReadConsoleLine(std::string_view asks) {
  CurrentHost().PromptAsks(asks);
  const InputWaitScope waiting(InputWait::kLine);
  LineModel line;
  LineEcho echo;
  echo.Show(line);
  for (;;) {
    const KeyCode key = PollKey();
    if (key.empty()) continue;
    const EditAction action = ActionOfKey(key);
    if (action == EditAction::kFinish) break;
    if (action == EditAction::kBreak) {
      echo.Show(line);
      BreakProgram();
    }
    const bool done = action == EditAction::kTab ? TypeTab(line, echo)
                                                 : line.Apply(action, static_cast<char>(key.code));
    if (!done) Beep();
    echo.Show(line);
  }
  echo.Show(line, false);
  echo.PlaceCursor(line.text().size());
  return line.text();
}

std::optional<std::string> TakeItem(std::string_view line) {
  std::size_t i = line.find_first_not_of(" \t\n");
  if (i == std::string_view::npos) return std::string{};
  if (line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) return std::string(line.substr(i + 1));
    if (line.find_first_not_of(" \t", close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(i + 1, close - i - 1));
  }
  const std::size_t comma = line.find(',', i);
  if (comma != std::string_view::npos) return std::nullopt;
  std::string item(line.substr(i));
  item.erase(item.find_last_not_of(' ') + 1);
  return item;
}

std::string ReadConsoleItem(std::string_view prompt) {
  for (;;) {
    WriteText(std::string(prompt) + "? ", false);
    if (auto item = TakeItem(ReadConsoleLine())) return *item;
    WriteText("", true);
    WriteText("Redo from start", true);
  }
}

}  // namespace marl
