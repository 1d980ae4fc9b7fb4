// The status line: the file the terrain was last read from or written to, a star while the
// terrain differs from it, and the column and height under the pointer while it is where a
// click edits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marl {

struct GroundSpot {
  int column = 0;
  int height = 0;
};

// "[*]NAME — column C, height H", the middle part only with a spot.
std::string StatusLine(std::string_view file, bool unsaved, std::optional<GroundSpot> spot);

// The pointer's last sample: its pixel column and row, and whether it lay in the picture.
void NotePointer(int x, int y, bool over_picture);
// The status while editing: with the spot under the pointer when it is over the rows a click
// edits.
void ShowEditingStatus();
// The status while something else has the screen (a prompt, a question, the help, a report):
// no spot.
void ShowPlainStatus();

}  // namespace marl
