// The hilly sample terrain of the demo game file, and the file around it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/game_file.h"

namespace marl {

inline constexpr std::size_t kSampleFileSize = 50000;

// Heights 20 to 199: long hills with smaller ones on them.
std::array<std::uint8_t, kColumns> SampleTerrain();
// A whole sample game file: filler bytes with the sample terrain in its block.
std::vector<std::uint8_t> SampleGameFile();

}  // namespace marl
