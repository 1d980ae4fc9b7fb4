/*
 * Copies the terrain block out of a game file's bytes and back in, with one size check guarding
 * the write.
 */
#include "formats/game_terrain.h"

#include <algorithm>
#include <string>

namespace marl::formats {

Block BlockOf(ByteView game) {
  // Zeroed first, so columns the file doesn't reach read as 0: a file of 42565 bytes gives two
  // heights and 2998 zeros.
  Block block{};
  if (game.size() > kTerrainBlockOffset) {
    const auto part = game.subspan(kTerrainBlockOffset,
                                   std::min(block.size(), game.size() - kTerrainBlockOffset));
    std::copy(part.begin(), part.end(), block.begin());
  }
  return block;
}

bool CheckHoldsBlock(std::uint64_t size, Problem& problem) {
  if (size >= kTerrainBlockEnd) return true;
  problem = {"holds no whole terrain block (" + std::to_string(size) +
             " bytes; a game file has at least " + std::to_string(kTerrainBlockEnd) + ")"};
  return false;
}

bool PutBlock(Bytes& game, const Block& block, Problem& problem) {
  // Checked before the copy, so a short file is left untouched.
  if (!CheckHoldsBlock(game.size(), problem)) return false;
  std::copy(block.begin(), block.end(),
            game.begin() + static_cast<std::ptrdiff_t>(kTerrainBlockOffset));
  return true;
}

}  // namespace marl::formats
