/*
 * Lets a close go ahead at once when nothing is unsaved, otherwise asks on the prompt row and
 * polls the keyboard until Y, N or Esc comes.
 */
#include "editor/quit_question.h"

#include <string>

#include "editor/history.h"
#include "editor/layout.h"
#include "editor/status.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace marl {
namespace {

constexpr char kEsc = 27;

}  // namespace

bool CloseEndsEditor() {
  if (!Unsaved()) return true;
  ShowPlainStatus();
  // Taken before the row is blanked, so a refusal can bring back what the question covers.
  const DrawingSnapshot before = SaveDrawing();
  SetTextCursor(kPromptRow, 1);
  WriteText(std::string(static_cast<std::size_t>(TextColumns()), ' '), false);
  SetTextCursor(kPromptRow, 1);
  WriteText(kQuitQuestion, false);
  for (;;) {
    const KeyCode key = PollKey();
    if (key.IsChar('y') || key.IsChar('Y')) return true;
    if (key.IsChar('n') || key.IsChar('N') || key.IsChar(kEsc)) break;
  }
  RestoreDrawing(before);
  return false;
}

}  // namespace marl
