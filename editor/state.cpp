#include "editor/state.h"

namespace marl {

HeightArray Heights{};
std::int16_t ViewLeft = kStartViewLeft;
KeyCode EventCode;
PointerSample Pointer;

void ResetEditorState() {
  Heights.fill(0);
  ViewLeft = kStartViewLeft;
  EventCode = {};
  Pointer = {};
}

}  // namespace marl
