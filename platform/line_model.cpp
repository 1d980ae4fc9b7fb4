/*
 * Turns keys into edits of one line of text. ActionOfKey looks a key up in a table and gives an
 * action; Apply carries that action out on the text, cursor and insert flag, which the object
 * keeps between keys. The cursor stays between 0 and the text's length, and the text never grows
 * past kMaxLineLength. A false result means the action was refused and the line is unchanged.
 */
#include "platform/line_model.h"

#include <cctype>
#include <cstdint>

#include "platform/keys.h"

namespace marl {
namespace {

// The control code is the letter's place in the alphabet: 'R' gives 82 - 65 + 1 = 18. The letter
// must be upper case.
constexpr char CtrlKey(char letter) {
  return static_cast<char>(letter - 'A' + 1);
}

// The flag is needed because the two kinds of code overlap: 75 is kScanLeft as a scan code but 'K'
// as a character.
struct Binding {
  bool scan;  // a scan code, else a character
  std::uint8_t code;
  EditAction action;
};

constexpr std::uint8_t Char(char c) {
  return static_cast<std::uint8_t>(c);
}

// Every key the editor knows, characters and scan codes side by side.
constexpr Binding kBindings[] = {
    {false, 13, EditAction::kFinish},
    {false, 10, EditAction::kFinish},
    {false, Char(CtrlKey('R')), EditAction::kToggleInsert},
    {true, kScanIns, EditAction::kToggleInsert},
    {false, 8, EditAction::kBackspace},
    {true, kScanDel, EditAction::kDelete},
    {true, kScanLeft, EditAction::kLeft},
    {true, kScanRight, EditAction::kRight},
    {false, Char(CtrlKey('K')), EditAction::kHome},
    {true, kScanHome, EditAction::kHome},
    {false, Char(CtrlKey('N')), EditAction::kEnd},
    {true, kScanEnd, EditAction::kEnd},
    {false, Char(CtrlKey('B')), EditAction::kWordLeft},
    {true, kScanCtrlLeft, EditAction::kWordLeft},
    {false, Char(CtrlKey('F')), EditAction::kWordRight},
    {true, kScanCtrlRight, EditAction::kWordRight},
    {false, 27, EditAction::kErase},
    {false, Char(CtrlKey('U')), EditAction::kErase},
    {false, Char(CtrlKey('E')), EditAction::kEraseToEnd},
    {true, kScanCtrlEnd, EditAction::kEraseToEnd},
    {false, 9, EditAction::kTab},
    {false, Char(CtrlKey('C')), EditAction::kBreak},
    {true, kScanBreak, EditAction::kBreak},
    {true, kScanUp, EditAction::kBeep},
    {true, kScanDown, EditAction::kBeep},
    {true, kScanPgUp, EditAction::kBeep},
    {true, kScanCtrlHome, EditAction::kBeep},
    {true, kScanCtrlPgDn, EditAction::kBeep},
    {true, kScanOtherCharacter, EditAction::kBeep},  // it cannot go into a DOS name
};

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

EditAction ActionOfKey(KeyCode key) {
  if (key.kind != KeyCode::Kind::kChar && key.kind != KeyCode::Kind::kScan)
    return EditAction::kIgnore;
  const bool scan = key.kind == KeyCode::Kind::kScan;
  const std::uint8_t code = key.code;
  for (const Binding& binding : kBindings)
    if (binding.scan == scan && binding.code == code) return binding.action;
  // Only keys without a binding get here: scan code 16 (Alt with q) beeps, while 59 (kScanF1) does
  // nothing.
  if (scan) return IsAltLetterScan(code) ? EditAction::kBeep : EditAction::kIgnore;
  return code >= 32 ? EditAction::kType : EditAction::kIgnore;  // other controls: ignored
}

bool LineModel::Type(char c) {
  // Overwriting adds no length, so it works even on a full line; at the end of the text both modes
  // append.
  if (cursor_ < text_.size() && !insert_) {
    text_[cursor_++] = c;
    return true;
  }
  if (text_.size() >= kMaxLineLength) return false;
  text_.insert(cursor_++, 1, c);
  return true;
}

bool LineModel::Apply(EditAction action, char typed) {
  switch (action) {
    case EditAction::kType:
      return Type(typed);
    case EditAction::kToggleInsert:
      insert_ = !insert_;
      break;
    case EditAction::kBackspace:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      break;
    case EditAction::kDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      break;
    case EditAction::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case EditAction::kRight:
      if (cursor_ < text_.size()) {
        ++cursor_;
      } else {
        // Moving right at the end lengthens the line, so the limit applies here as it does to
        // typing.
        if (text_.size() >= kMaxLineLength) return false;
        text_.push_back(' ');
        ++cursor_;
      }
      break;
    case EditAction::kHome:
      cursor_ = 0;
      break;
    case EditAction::kEnd:
      cursor_ = text_.size();
      break;
    case EditAction::kWordLeft:
      WordLeft();
      break;
    case EditAction::kWordRight:
      WordRight();
      break;
    case EditAction::kErase:
      text_.clear();
      cursor_ = 0;
      break;
    case EditAction::kEraseToEnd:
      // At the end of the text this erases nothing; a cursor beyond it would make erase throw.
      text_.erase(cursor_);
      break;
    case EditAction::kBeep:
      return false;
    case EditAction::kIgnore:
    case EditAction::kFinish:
    case EditAction::kTab:
    case EditAction::kBreak:
      break;
  }
  return true;
}

// Skips the gap before the cursor, then the word before that: in "ab  cd" the cursor goes from 4
// to 2, then to 0.
void LineModel::WordLeft() {
  while (cursor_ > 0 && !IsWordChar(text_[cursor_ - 1])) --cursor_;
  while (cursor_ > 0 && IsWordChar(text_[cursor_ - 1])) --cursor_;
}

// Skips the rest of the word, then the gap, stopping at the next word's start: in "ab  cd" from 0
// to 2, then to 4.
void LineModel::WordRight() {
  while (cursor_ < text_.size() && IsWordChar(text_[cursor_])) ++cursor_;
  while (cursor_ < text_.size() && !IsWordChar(text_[cursor_])) ++cursor_;
}

}  // namespace marl
