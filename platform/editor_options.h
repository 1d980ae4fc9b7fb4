// What the user chose for the editor itself, handed to the program at its start by the
// host's own start (the desktop's command line and settings file, the page's controls).
#pragma once

namespace marl {

struct EditorOptions {
  bool joined_strokes = false;
};

}  // namespace marl
