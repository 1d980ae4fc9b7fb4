// What the mouse and the keys do, as the help screen and the help text list them: each entry's
// keys and what they do, laid out in lines of the width each shows.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace marl {

struct KeyEntry {
  std::string_view keys;
  std::string_view action;
  bool window_only = false;  // only where the picture is in a desktop window
};

inline constexpr std::array kKeyEntries = {
    KeyEntry{"Left button", "in the picture: the ground goes to the pointer; drag to paint"},
    KeyEntry{"Shift+Left", "a flat stroke at the height of its first point"},
    KeyEntry{"Right button", "a straight line from the press to the pointer"},
    KeyEntry{"Left button", "in the overview: the view goes there"},
    KeyEntry{"F2", "save: type a name, Enter"},
    KeyEntry{"F3", "load from such a copy"},
    KeyEntry{"F4", "reference: a copy in grey under the ground"},
    KeyEntry{"F5", "play it (setting play)", true},
    KeyEntry{"Ctrl+Z", "undo a step"},
    KeyEntry{"Ctrl+Y", "redo it"},
    KeyEntry{"Esc, any key", "quit (unsaved edits lost)"},
    KeyEntry{"F1", "the help: this list"},
    KeyEntry{"Alt+Enter/F11", "fullscreen and back", true},
    KeyEntry{"Close button", "quit (asks if unsaved)", true},
    KeyEntry{"[ or ,", "range: its first column at the pointer"},
    KeyEntry{"] or .", "its last column"},
    KeyEntry{"Backspace", "no range"},
    KeyEntry{"F", "fill the range: a height"},
    KeyEntry{"L", "ramp: a line end to end"},
    KeyEntry{"S", "smooth the range"},
    KeyEntry{"C", "copy it (to the clipboard too)"},
    KeyEntry{"V", "paste at the pointer"},
    KeyEntry{"Ctrl+V", "paste the clipboard's heights at the pointer"},
    KeyEntry{"M", "mirror the range"},
    KeyEntry{"+ or =, -", "raise, lower the range"},
};

// The keys' column is this wide. The help screen's lines are at most 40 characters, the keys'
// column included; the help text's 80, with a margin of two blanks on each side of the keys.
inline constexpr std::size_t kKeyColumnWidth = 14;
inline constexpr std::size_t kHelpScreenWidth = 40;
inline constexpr std::size_t kHelpTextWidth = 80;
inline constexpr std::size_t kHelpTextIndent = 2 + kKeyColumnWidth + 2;

// Breaks an entry's action at blanks into lines of at most `width` characters (a longer word
// keeps a line of its own) and calls line(keys, text) for each, the entry's keys with the
// first and nothing with the rest.
template <class Line>
constexpr void LayOutKeyEntry(const KeyEntry& entry, std::size_t width, Line line) {
  std::string_view keys = entry.keys;
  std::string_view rest = entry.action;
  while (!rest.empty()) {
    std::size_t end = rest.size();
    if (end > width) {
      end = rest.rfind(' ', width);
      if (end == std::string_view::npos || end == 0) end = rest.find(' ');
      if (end == std::string_view::npos) end = rest.size();
    }
    line(keys, rest.substr(0, end));
    keys = {};
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view{};
  }
}

}  // namespace marl
