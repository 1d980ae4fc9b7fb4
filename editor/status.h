// The status line: the file the terrain was last read from or written to, a star while the
// terrain differs from it, the column under the pointer with its height and the height a
// click there sets while the pointer is where a click edits, and the range while one is set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marl {

struct GroundSpot {
  int column = 0;
  int height = 0;   // the column's
  int pointer = 0;  // the height the pointer's row stands for
};

struct ColumnSpan {
  int first = 0;
  int last = 0;
};

// "[*]NAME — column C, height H, pointer P, range A–B", each part only when given.
std::string StatusLine(std::string_view file, bool unsaved, std::optional<GroundSpot> spot,
                       std::optional<ColumnSpan> range = std::nullopt);

// The pointer's last sample: its pixel column and row, and whether it lay in the picture.
void NotePointer(int x, int y, bool over_picture);
// The terrain column under the pointer's last sample while it lies over the rows a click
// edits.
std::optional<int> ColumnUnderPointer();
// The status while editing: with the spot under the pointer when it is over the rows a click
// edits.
void ShowEditingStatus();
// The status while something else has the screen (a prompt, a question, the help, a report):
// no spot.
void ShowPlainStatus();

}  // namespace marl
