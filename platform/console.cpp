#include "platform/console.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"

namespace marl {
namespace {

constexpr int kCursorColour = 15;
constexpr char kEnter = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEsc = 27;
constexpr char CtrlKey(char letter) {
  return static_cast<char>(letter - 'A' + 1);
}

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool IsAltLetter(std::uint8_t scan) {
  return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
}

// The line being edited and the text cells it has taken on the screen. Cells are taken as
// the line grows, from the cursor on, and move up with the rows when the screen scrolls.
class LineEditor {
 public:
  LineEditor() : next_row_(TextRow()), next_column_(TextColumn()) { Show(); }

  // Returns false when the line is finished.
  bool Handle(const std::string& key) {
    if (key.size() == 1) return HandleChar(key[0]);
    HandleScan(static_cast<std::uint8_t>(key[1]));
    return true;
  }

  const std::string& Text() const { return text_; }

  void Finish() {
    Show(false);
    PlaceCursor(text_.size());
  }

 private:
  bool HandleChar(char c) {
    switch (c) {
      case kEnter:
      case kLineFeed:
        return false;
      case CtrlKey('R'):
        insert_ = !insert_;
        break;
      case kBackspace:
        if (cursor_ > 0) text_.erase(--cursor_, 1);
        break;
      case CtrlKey('K'):
        cursor_ = 0;
        break;
      case CtrlKey('N'):
        cursor_ = text_.size();
        break;
      case CtrlKey('B'):
        WordLeft();
        break;
      case CtrlKey('F'):
        WordRight();
        break;
      case kEsc:
      case CtrlKey('U'):
        text_.clear();
        cursor_ = 0;
        break;
      case CtrlKey('E'):
        text_.erase(cursor_);
        break;
      case kTab:  // blanks up to the next tab stop of the screen, every 8 columns
        do {
          if (!Type(' ')) break;
        } while ((CursorColumn() - 1) % 8 != 0);
        break;
      case CtrlKey('C'):
        Show();
        BreakProgram();
      default:
        if (static_cast<unsigned char>(c) >= 32) Type(c);
        break;
    }
    Show();
    return true;
  }

  void HandleScan(std::uint8_t scan) {
    switch (scan) {
      case kScanIns:
        insert_ = !insert_;
        break;
      case kScanDel:
        if (cursor_ < text_.size()) text_.erase(cursor_, 1);
        break;
      case kScanLeft:
        if (cursor_ > 0) --cursor_;
        break;
      case kScanRight:
        if (cursor_ < text_.size())
          ++cursor_;
        else if (text_.size() < kMaxLineLength)
          text_.push_back(' '), ++cursor_;
        else
          Beep();
        break;
      case kScanHome:
        cursor_ = 0;
        break;
      case kScanEnd:
        cursor_ = text_.size();
        break;
      case kScanCtrlLeft:
        WordLeft();
        break;
      case kScanCtrlRight:
        WordRight();
        break;
      case kScanCtrlEnd:
        text_.erase(cursor_);
        break;
      case kScanBreak:
        Show();
        BreakProgram();
      case kScanUp:
      case kScanDown:
      case kScanPgUp:
      case kScanCtrlHome:
      case kScanCtrlPgDn:
        Beep();
        break;
      default:
        if (IsAltLetter(scan)) Beep();
        break;  // function keys and the rest: ignored
    }
    Show();
  }

  // Types one character at the cursor; beeps and returns false when the line is full.
  bool Type(char c) {
    if (cursor_ < text_.size() && !insert_) {
      text_[cursor_++] = c;
      return true;
    }
    if (text_.size() >= kMaxLineLength) {
      Beep();
      return false;
    }
    text_.insert(cursor_++, 1, c);
    return true;
  }

  void WordLeft() {
    while (cursor_ > 0 && !IsWordChar(text_[cursor_ - 1])) --cursor_;
    while (cursor_ > 0 && IsWordChar(text_[cursor_ - 1])) --cursor_;
  }

  void WordRight() {
    while (cursor_ < text_.size() && IsWordChar(text_[cursor_])) ++cursor_;
    while (cursor_ < text_.size() && !IsWordChar(text_[cursor_])) ++cursor_;
  }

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

  // The screen column of the cursor.
  int CursorColumn() {
    TakeCells(cursor_ + 1);
    return cells_[cursor_].second;
  }

  void PlaceCursor(std::size_t index) {
    TakeCells(index + 1);
    const auto [row, column] = cells_[index];
    if (row >= 1) SetTextCursor(row, column);
  }

  // Echoes the line: every cell it has taken shows its character or a blank, and the cell
  // of the cursor is underlined while the line is edited.
  void Show(bool with_cursor = true) {
    const std::size_t count = std::max({text_.size(), shown_, cursor_ + 1});
    TakeCells(count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto [row, column] = cells_[i];
      if (row < 1) continue;
      SetTextCursor(row, column);
      WriteText(std::string(1, i < text_.size() ? text_[i] : ' '), false);
    }
    shown_ = std::max(text_.size(), cursor_ + 1);
    PlaceCursor(cursor_);
    const auto [row, column] = cells_[cursor_];
    if (with_cursor && row >= 1)
      FillBox((column - 1) * 8, row * 8 - 1, column * 8 - 1, row * 8 - 1, kCursorColour);
  }

  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  std::vector<std::pair<int, int>> cells_;
  std::size_t shown_ = 0;
  int next_row_;
  int next_column_;
};

}  // namespace

std::string ReadConsoleLine() {
  LineEditor editor;
  for (;;) {
    const std::string key = PollKey();
    if (key.empty()) continue;
    if (!editor.Handle(key)) break;
  }
  editor.Finish();
  return editor.Text();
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
