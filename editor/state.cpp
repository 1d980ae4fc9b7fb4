/*
 * Holds the editor's shared globals and resets them together, since EditorMain can run again in
 * one process.
 */
#include "editor/state.h"

namespace marl {

HeightArray Heights{};
std::int16_t ViewLeft = kStartViewLeft;
KeyCode EventCode;
PointerSample Pointer;
std::string TerrainFile;

void ResetEditorState() {
  Heights.fill(0);
  ViewLeft = kStartViewLeft;
  EventCode = {};
  Pointer = {};
  TerrainFile.clear();
}

}  // namespace marl
