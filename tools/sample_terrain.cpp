/*
 * Builds a repeatable sample game file: pseudo-random filler from a fixed seed, then the terrain
 * copied over its block.
 */
#include "tools/sample_terrain.h"

#include <algorithm>
#include <cmath>

namespace marl {

std::array<std::uint8_t, kColumns> SampleTerrain() {
  std::array<std::uint8_t, kColumns> heights{};
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const double x = static_cast<double>(i);
    const double h = 95.0 + 45.0 * std::sin(x / 160.0) + 22.0 * std::sin(x / 47.0 + 1.3) +
                     8.0 * std::sin(x / 13.0 + 0.4);
    // The waves add at most 45 + 22 + 8 = 75 to 95 either way, so heights stay within 20 to 170.
    heights[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(h)), 20, 199));
  }
  return heights;
}

std::vector<std::uint8_t> SampleGameFile() {
  std::vector<std::uint8_t> file(kSampleFileSize);
  std::uint32_t seed = 0x2545F491u;
  for (auto& byte : file) {
    // Unsigned arithmetic wraps at 32 bits, giving the same sequence everywhere.
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  const auto terrain = SampleTerrain();
  std::copy(terrain.begin(), terrain.end(), file.begin() + kTerrainBlockOffset);
  return file;
}

}  // namespace marl
