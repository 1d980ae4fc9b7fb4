/*
 * Builds the status text for the terrain file and hands it to SetStatus. NotePointer only records
 * where the pointer is; the next ShowEditingStatus turns that place into a column and heights,
 * which StatusLine joins with the unsaved mark and the range.
 */
#include "editor/status.h"

#include <algorithm>
#include <cstddef>

#include "editor/history.h"
#include "editor/layout.h"
#include "editor/state.h"
#include "platform/status.h"

namespace marl {
namespace {

// An en dash between the range's ends.
constexpr std::string_view kRangeDash = "\xE2\x80\x93";

struct PointerPlace {
  int x = 0;
  int y = 0;
  bool over_picture = false;
};

PointerPlace pointer_place;

void Show(bool with_spot) {
  // No file has been read yet, so the status is left empty.
  if (TerrainFile.empty()) {
    SetStatus({});
    return;
  }
  std::optional<GroundSpot> spot;
  if (const auto column = ColumnUnderPointer(); with_spot && column)
    spot = GroundSpot{*column, Heights[static_cast<std::size_t>(*column)],
                      HeightOfRow(pointer_place.y)};
  // Range keeps its ends as they were set; first 40 and last 12 show as 12 to 40.
  std::optional<ColumnSpan> range;
  if (Range)
    range = ColumnSpan{std::min(Range->first, Range->last), std::max(Range->first, Range->last)};
  SetStatus(StatusLine(TerrainFile, Unsaved(), spot, range));
}

}  // namespace

std::string StatusLine(std::string_view file, bool unsaved, std::optional<GroundSpot> spot,
                       std::optional<ColumnSpan> range) {
  std::string line = unsaved ? "*" : "";
  line += file;
  std::string_view separator = kStatusDash;
  if (spot) {
    line += separator;
    line += "column " + std::to_string(spot->column) + ", height " + std::to_string(spot->height) +
            ", pointer " + std::to_string(spot->pointer);
    // The dash comes once, after the file name: a range follows a spot with a comma, but takes the
    // dash when there is no spot.
    separator = ", ";
  }
  if (range) {
    line += separator;
    line += "range " + std::to_string(range->first) + std::string(kRangeDash) +
            std::to_string(range->last);
  }
  return line;
}

void NotePointer(int x, int y, bool over_picture) {
  pointer_place = {x, y, over_picture};
}

std::optional<int> ColumnUnderPointer() {
  const PointerPlace& p = pointer_place;
  // Rows 0 to 179 count, the ones where a left click sets heights. With ViewLeft 100, x 5 gives
  // column 105.
  if (!p.over_picture || p.x < 0 || p.x > kRightColumn || p.y < 0 || p.y >= kViewLastRow)
    return std::nullopt;
  return ViewLeft + p.x;
}

void ShowEditingStatus() {
  Show(true);
}

void ShowPlainStatus() {
  Show(false);
}

}  // namespace marl
