// What the user chose for the editor itself, handed to the program at its start by the
// host's own start (the desktop's command line and settings file, the page's controls).
#pragma once

#include <string>

namespace marl {

struct EditorOptions {
  bool joined_strokes = false;
  // Only the old editor's mouse and keys: the left button, F2, F3 and Esc.
  bool classic = false;
  // A copy of the game in the game's folder whose terrain the editor reads once it has
  // started, as a load reads it; empty for none.
  std::string open_copy;
  // The command line F5 plays the terrain with: %f the copy to play, %d the game's folder, %t
  // the copy's folder; empty for none.
  std::string play;
};

}  // namespace marl
