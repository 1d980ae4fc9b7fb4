// The question a close of the window asks while edits are unsaved.
#pragma once

#include <string_view>

namespace marl {

inline constexpr std::string_view kQuitQuestion = "Quit without saving (Y/N)? ";

// True when the program may end: nothing is unsaved, or the user answered Y. N or Esc puts
// the screen and the text cursor back as they were and gives false.
bool CloseEndsEditor();

}  // namespace marl
