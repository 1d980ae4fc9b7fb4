// The terrain block of a game file: 3000 bytes at byte 42563, one height a column.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/state.h"

namespace marl {

inline constexpr std::int64_t kTerrainBlockOffset = 42563;
inline constexpr std::string_view kGameFile = "vandrel2.exe";

// Reads the block of the named file into `heights`; on an error `heights` is unchanged.
void LoadTerrain(std::string_view name, HeightArray& heights = Heights);
// Writes `heights` into the block of the named file, creating the file when it is missing.
void SaveTerrain(std::string_view name, const HeightArray& heights = Heights);

}  // namespace marl
