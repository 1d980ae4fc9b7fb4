// What the mouse and the keys do, as the help screen and the help text list them: one line
// each, the keys (empty on a line that goes on with the one before) and what they do.
#pragma once

#include <array>
#include <string_view>

namespace marl {

struct KeyLine {
  std::string_view keys;
  std::string_view action;
  bool window_only = false;  // only where the picture is in a desktop window
};

// The keys' column is this wide; a line is at most 40 characters.
inline constexpr std::size_t kKeyColumnWidth = 14;

inline constexpr std::array kKeyLines = {
    KeyLine{"Left button", "in the picture: the ground"},
    KeyLine{"", "goes to the pointer; drag"},
    KeyLine{"", "to paint"},
    KeyLine{"Left button", "in the overview: the view"},
    KeyLine{"", "goes there"},
    KeyLine{"F2", "save: type a name, Enter"},
    KeyLine{"F3", "load from such a copy"},
    KeyLine{"Ctrl+Z", "undo a stroke or a load"},
    KeyLine{"Ctrl+Y", "redo it"},
    KeyLine{"Esc, any key", "quit (unsaved edits lost)"},
    KeyLine{"F1", "the help: this list"},
    KeyLine{"Alt+Enter/F11", "fullscreen and back", true},
    KeyLine{"Close button", "quit (asks if unsaved)", true},
};

}  // namespace marl
