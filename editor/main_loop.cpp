#include "editor/main_loop.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "editor/commands.h"
#include "editor/help.h"
#include "editor/history.h"
#include "editor/joined_stroke.h"
#include "editor/layout.h"
#include "editor/play.h"
#include "editor/quit_question.h"
#include "editor/state.h"
#include "editor/status.h"
#include "editor/terrain.h"
#include "editor/tools.h"
#include "editor/view.h"
#include "formats/terrain_shapes.h"
#include "mouse/mouse.h"
#include "platform/copy_request.h"
#include "platform/current_host.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/program.h"
#include "platform/text_screen.h"

namespace marl {
namespace {

constexpr int kNoMouseStatus = 1;

constexpr KeyCode kEscCode = KeyCode::Char(27);
constexpr KeyCode kLeftCode = KeyCode::Mouse(1);
constexpr KeyCode kRightCode = KeyCode::Mouse(2);
constexpr KeyCode kF2Code = KeyCode::Scan(kScanF2);
constexpr KeyCode kF3Code = KeyCode::Scan(kScanF3);
constexpr KeyCode kF1Code = KeyCode::Scan(kScanF1);
constexpr KeyCode kF5Code = KeyCode::Scan(kScanF5);
constexpr KeyCode kUndoCode = KeyCode::Char(26);  // Ctrl+Z
constexpr KeyCode kRedoCode = KeyCode::Char(25);  // Ctrl+Y

[[noreturn]] void NoMouseExit() {
  SetScreen(ScreenMode::kText, 0, 0);
  SetTextWidth(80);
  WriteText("Unable to initialize mouse", true);
  EndProgram(kNoMouseStatus);
}

// The stroke under way: what the button that began it does, until its release.
enum class Stroke {
  kNone,
  kPaint,  // the left button: each column goes to the pointer
  kFlat,   // the left button with Shift: each column goes to the height of the first sample
  kLine,   // the right button: a straight line from the press to the pointer
};
Stroke stroke = Stroke::kNone;

// Joined strokes: whether the stroke under way joins its samples, and its last sample of the
// left button alone in the rows a click edits, where the next one joins on.
struct StrokePoint {
  int x;
  int y;
};
bool joining = false;
std::optional<StrokePoint> last_point;
// The copy the host asked for, which the main loop's wait took for DispatchEvent.
std::optional<CopyToOpen> asked_copy;

std::optional<int> flat_row;  // the row of a flat stroke's first sample

// The right button's line: where it was pressed, and the terrain before it, which the columns
// the line leaves go back to. A line dropped by the left button stays dropped until every
// button is up.
struct LineStart {
  int column;
  int height;
};
std::optional<LineStart> line_start;
HeightArray line_base{};
bool line_dropped = false;

void SetHeight(int x, int row) {
  Heights[static_cast<std::size_t>(ViewLeft + x)] = static_cast<std::int16_t>(HeightOfRow(row));
}

void LeftButton() {
  const int x = Pointer.x;
  int y = Pointer.y;
  if (x >= kOverviewLeft && y > kSeparatorRow) {
    last_point.reset();
    ViewLeft = static_cast<std::int16_t>(ViewLeftForOverview(x));
    DrawView(ViewLeft);
  } else if (y < kViewLastRow) {
    if (stroke == Stroke::kFlat) {
      if (!flat_row) flat_row = y;
      y = *flat_row;
    }
    // The columns a fast drag skipped, on the segment from the last sample.
    if (joining && last_point && std::abs(x - last_point->x) > 1) {
      const int step = x > last_point->x ? 1 : -1;
      for (int c = last_point->x + step; c != x; c += step)
        SetHeight(c, JoinedRow(last_point->x, last_point->y, x, y, c));
    }
    SetHeight(x, y);
    last_point = StrokePoint{x, y};
    DrawView(ViewLeft);
  } else {
    last_point.reset();
  }
}

// The copy the host asked for, as one step like F3: a file read as F3 reads it, or heights
// from no file, held unsaved under the copy's name.
void OpenAskedCopy(const CopyToOpen& copy) {
  // A stroke under way ends here, and goes no further: a line held on would draw over the
  // copy from the terrain before it.
  if (StepOpen()) EndStep();
  line_dropped = stroke == Stroke::kLine;
  stroke = Stroke::kNone;
  BeginStep();
  bool opened = true;
  if (copy.terrain.size() == Heights.size()) {
    std::copy(copy.terrain.begin(), copy.terrain.end(), Heights.begin());
  } else {
    opened = LoadCopy(copy.name);
  }
  EndStep();
  if (!opened) return;  // the message and the picture again came with the failure
  DrawView(ViewLeft);
  if (copy.terrain.empty()) {
    MarkSaved();
    TerrainFile = NameOnDisk(copy.name);
  } else {
    TerrainFile = copy.name;
  }
}

void BeginLeftStroke() {
  BeginStep();
  stroke = !Classic && ShiftKeyHeld() ? Stroke::kFlat : Stroke::kPaint;
  joining = stroke == Stroke::kFlat || CurrentOptions().joined_strokes;
  flat_row.reset();
}

void RightButton() {
  const int x = Pointer.x;
  const int y = Pointer.y;
  if (line_dropped || x < 0 || x > kRightColumn || y < 0 || y >= kViewLastRow) return;
  const int column = ViewLeft + x;
  const int height = HeightOfRow(y);
  if (stroke == Stroke::kNone) {
    BeginStep();
    stroke = Stroke::kLine;
    line_start = LineStart{column, height};
    line_base = Heights;
  }
  const HeightArray before = Heights;
  Heights = line_base;
  formats::DrawLine(Heights, line_start->column, line_start->height, column, height);
  if (Heights != before) DrawView(ViewLeft);
}

// The buttons of the pointer's new sample end the stroke under way, or drop its line.
void FollowButtons(int buttons) {
  if (buttons == 0) line_dropped = false;
  switch (stroke) {
    case Stroke::kNone:
      return;
    case Stroke::kPaint:
    case Stroke::kFlat:
      if ((buttons & 1) != 0) return;
      break;
    case Stroke::kLine:
      if (buttons == 2) return;
      if ((buttons & 1) != 0) {
        line_dropped = true;
        if (Heights != line_base) {
          Heights = line_base;
          DrawView(ViewLeft);
        }
      }
      break;
  }
  stroke = Stroke::kNone;
  EndStep();
}

[[noreturn]] void Quit() {
  SetCloseQuestion(nullptr);  // the user already chose to end
  ShowPlainStatus();
  WaitForKey();
  EndProgram();
}

}  // namespace

void WaitEvent() {
  const InputWaitScope waiting(InputWait::kEvent);
  EventCode = {};
  while (EventCode.empty()) {
    if ((asked_copy = TakeCopyToOpen())) return;
    EventCode = PollKey();
    MouseStatus(Pointer.buttons, Pointer.x, Pointer.y);
    NotePointer(Pointer.x / 2, Pointer.y, PointerOverPicture());
    ShowEditingStatus();
    FollowButtons(Pointer.buttons);                // the release ends a stroke
    if (Pointer.buttons != 1) last_point.reset();  // no join across another mask
    if (Pointer.buttons >= 1) {
      EventCode = KeyCode::Mouse(static_cast<std::uint8_t>(Pointer.buttons));
      Pointer.x = static_cast<std::int16_t>(Pointer.x / 2);  // from driver units to pixels
    }
  }
}

void DispatchEvent() {
  if (const auto copy = std::exchange(asked_copy, std::nullopt)) {
    OpenAskedCopy(*copy);
    return;
  }
  if (EventCode == kEscCode) Quit();
  if (EventCode == kLeftCode) {
    if (stroke == Stroke::kNone) BeginLeftStroke();
    LeftButton();
  } else if (EventCode == kRightCode) {
    if (!Classic) RightButton();
  } else if (EventCode == kF2Code) {
    ShowPlainStatus();
    if (const auto saved = SaveCommand()) {
      MarkSaved();
      TerrainFile = NameOnDisk(*saved);
    }
  } else if (EventCode == kF3Code) {
    ShowPlainStatus();
    BeginStep();
    const auto loaded = LoadCommand();
    EndStep();
    if (loaded) {
      MarkSaved();
      TerrainFile = NameOnDisk(*loaded);
    }
  } else if (Classic) {
    // The old editor's keys only: everything else is nothing.
  } else if (EventCode == kF1Code) {
    ShowHelp();
  } else if (EventCode == kF5Code && CurrentHost().StartsPrograms()) {
    ShowPlainStatus();
    PlayCommand();
  } else if (EventCode == kUndoCode) {
    Undo();
  } else if (EventCode == kRedoCode) {
    Redo();
  } else {
    UseTool(EventCode);
  }
  // Both buttons, the middle one and every other key: nothing.
}

void EditorMain() {
  ResetEditorState();
  Classic = CurrentOptions().classic;
  // Looked up as the load will look it up: a name in any case.
  if (!FileExists(kGameFile)) {
    std::error_code error;
    const auto folder = std::filesystem::current_path(error).string();
    ExplainReport("marledit: no " + std::string(kGameFile) + " in " + folder +
                  ": start marledit in the game's folder");
  }
  LoadTerrain(kGameFile);
  TerrainFile = NameOnDisk(kGameFile);
  ResetHistory();
  SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
  ClearScreen();
  if (MouseReset() == 0) NoMouseExit();
  ViewLeft = kStartViewLeft;
  stroke = Stroke::kNone;
  last_point.reset();
  asked_copy.reset();

  line_dropped = false;
  NotePointer(0, 0, false);
  // A copy named at the start is read as F3 reads it, and is where the history begins.
  if (const std::string& copy = CurrentOptions().open_copy; !copy.empty() && LoadCopy(copy)) {
    TerrainFile = NameOnDisk(copy);
    ResetHistory();
  }
  MouseShow();
  DrawView(ViewLeft);
  ShowEditingStatus();
  SetCloseQuestion(CloseEndsEditor);
  try {
    for (;;) {
      WaitEvent();
      DispatchEvent();
      ShowEditingStatus();  // what the event changed under a pointer that has not moved
    }
  } catch (...) {
    ShowPlainStatus();  // the report, or the end
    throw;
  }
}

}  // namespace marl
