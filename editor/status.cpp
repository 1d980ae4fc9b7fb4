/*
 * Builds the status text from the terrain file's name, the unsaved mark and the pointer place
 * noted last, then hands it to the platform. While no terrain file is named the status is empty.
 */
#include "editor/status.h"

#include <cstddef>

#include "editor/history.h"
#include "editor/layout.h"
#include "editor/state.h"
#include "platform/status.h"

namespace marl {
namespace {

struct PointerPlace {
  int x = 0;
  int y = 0;
  bool over_picture = false;
};

PointerPlace pointer_place;

void Show(bool with_spot) {
  if (TerrainFile.empty()) {
    SetStatus({});
    return;
  }
  std::optional<GroundSpot> spot;
  const PointerPlace& p = pointer_place;
  if (with_spot && p.over_picture && p.x >= 0 && p.x <= kRightColumn && p.y >= 0 &&
      p.y < kViewLastRow) {
    // The pointer's x counts from the view's left edge, so ViewLeft 100 and x 5 mean terrain
    // column 105. NotePointer must therefore be given pixels, not driver units.
    const int column = ViewLeft + p.x;
    spot = GroundSpot{column, Heights[static_cast<std::size_t>(column)]};
  }
  SetStatus(StatusLine(TerrainFile, Unsaved(), spot));
}

}  // namespace

std::string StatusLine(std::string_view file, bool unsaved, std::optional<GroundSpot> spot) {
  std::string line = unsaved ? "*" : "";
  line += file;
  if (spot) {
    line += kStatusDash;
    line += "column " + std::to_string(spot->column) + ", height " + std::to_string(spot->height);
  }
  return line;
}

void NotePointer(int x, int y, bool over_picture) {
  pointer_place = {x, y, over_picture};
}

void ShowEditingStatus() {
  Show(true);
}

void ShowPlainStatus() {
  Show(false);
}

}  // namespace marl
