#include "editor/quit_question.h"

#include <string>

#include "editor/history.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace marl {
namespace {

constexpr int kPromptRow = 25;
constexpr char kEsc = 27;

}  // namespace

bool CloseEndsEditor() {
  if (!Unsaved()) return true;
  const DrawingSnapshot before = SaveDrawing();
  SetTextCursor(kPromptRow, 1);
  WriteText(std::string(static_cast<std::size_t>(TextColumns()), ' '), false);
  SetTextCursor(kPromptRow, 1);
  WriteText(kQuitQuestion, false);
  for (;;) {
    const std::string key = PollKey();
    if (key.size() != 1) continue;
    if (key[0] == 'y' || key[0] == 'Y') return true;
    if (key[0] == 'n' || key[0] == 'N' || key[0] == kEsc) break;
  }
  RestoreDrawing(before);
  return false;
}

}  // namespace marl
