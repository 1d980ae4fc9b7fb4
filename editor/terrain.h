// The terrain block of a game file (where it lies: formats/game_file.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/state.h"

namespace marl {

// Reads the block of the named file into `heights`; on an error `heights` is unchanged.
void LoadTerrain(std::string_view name, HeightArray& heights = Heights);
// Writes `heights` into the block of the named file, creating the file when it is missing.
void SaveTerrain(std::string_view name, const HeightArray& heights = Heights);

}  // namespace marl
