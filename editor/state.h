// The editor's module state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/game_file.h"
#include "platform/key_code.h"

namespace marl {

inline constexpr std::int16_t kStartViewLeft = 100;

using HeightArray = std::array<std::int16_t, kColumns>;

struct PointerSample {
  std::int16_t buttons = 0;
  // In driver units (0 to 639) as the mouse status gives it; halved to pixel columns once a
  // button makes the sample a mouse event.
  std::int16_t x = 0;
  std::int16_t y = 0;
};

extern HeightArray Heights;
extern std::int16_t ViewLeft;
extern KeyCode EventCode;
extern PointerSample Pointer;
// The file the terrain was last read from or written to, the last part of its name as the
// file system spells it; empty until the game file is read.
extern std::string TerrainFile;

// The range of columns the tools work on: its two ends as they were set, in either order.
struct RangeEnds {
  int first = 0;
  int last = 0;
};
extern std::optional<RangeEnds> Range;
// The terrain of another copy, drawn under the terrain; never changed or saved.
extern std::optional<HeightArray> Reference;
// The heights the last copy took, kept across loads.
extern std::vector<std::int16_t> Copied;
// Only the old editor's mouse and keys, for the whole run.
extern bool Classic;

// Puts the state back as it is at program start.
void ResetEditorState();

}  // namespace marl
