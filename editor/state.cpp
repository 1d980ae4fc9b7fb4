#include "editor/state.h"

namespace marl {

HeightArray Heights{};
std::int16_t ViewLeft = kStartViewLeft;
std::string EventCode;
PointerSample Pointer;

void ResetEditorState() {
  Heights.fill(0);
  ViewLeft = kStartViewLeft;
  EventCode.clear();
  Pointer = {};
}

}  // namespace marl
