/*
 * Defines the state the editor's functions share. ResetEditorState has to cover each variable,
 * since EditorMain runs again in the same process when a folder is dropped onto the window.
 */
#include "editor/state.h"

namespace marl {

HeightArray Heights{};
std::int16_t ViewLeft = kStartViewLeft;
KeyCode EventCode;
PointerSample Pointer;
std::string TerrainFile;
std::optional<RangeEnds> Range;
std::optional<HeightArray> Reference;
std::vector<std::int16_t> Copied;
bool Classic = false;

void ResetEditorState() {
  Heights.fill(0);
  ViewLeft = kStartViewLeft;
  EventCode = {};
  Pointer = {};
  TerrainFile.clear();
  Range.reset();
  Reference.reset();
  Copied.clear();
  Classic = false;
}

}  // namespace marl
