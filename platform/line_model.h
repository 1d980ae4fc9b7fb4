// The line editor's line: its text, cursor and insert mode, and the table of what each key
// does to it. The echo on the screen is the console's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/key_code.h"

namespace marl {

inline constexpr std::size_t kMaxLineLength = 255;

enum class EditAction {
  kIgnore,
  kType,  // the key's character
  kFinish,
  kToggleInsert,
  kBackspace,
  kDelete,
  kLeft,
  kRight,  // past the end it adds a blank
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kErase,
  kEraseToEnd,
  kTab,    // blanks to the next tab stop of the screen
  kBreak,  // Ctrl-C, Ctrl-Break
  kBeep,
};

// What a key does.
EditAction ActionOfKey(KeyCode key);

class LineModel {
 public:
  // Does an action that changes only the line (not kFinish, kTab or kBreak); false when it
  // refuses: the line is full, or the key only beeps.
  bool Apply(EditAction action, char typed = 0);
  // Types one character at the cursor; false when the line is full.
  bool Type(char c);

  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }

 private:
  void WordLeft();
  void WordRight();

  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
};

}  // namespace marl
