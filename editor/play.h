// Playing the terrain (F5): a copy of the game of its own, with the terrain as it is now,
// handed to the play command the user set.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marl {

// The play command's words for a copy at `copy` in `copy_folder`, the game in `game_folder`:
// the line split as the interpreter splits a command tail, then in each word %f, %d and %t
// given, and %% a percent sign.
std::vector<std::string> PlayWords(std::string_view line, const std::string& copy,
                                   const std::string& game_folder, const std::string& copy_folder);

// F5: writes the terrain into a fresh copy of the game file named vandrel2.exe in a new
// temporary folder, runs the play command on it and waits for its end, then removes the
// folder; a command that is not set, cannot start or fails says so on the prompt row.
void PlayCommand();

}  // namespace marl
