/*
 * Copies the terrain block out of and into a game file's bytes, and to and from its raw form. The
 * two functions that can refuse check the size before they write, so a refusal leaves their output
 * unchanged.
 */
#include "formats/terrain_forms.h"

#include <algorithm>

namespace marl::formats {

Block BlockOf(ByteView game) {
  Block block{};
  if (game.size() > kBlockOffset) {
    // The test above keeps this subtraction from wrapping; a file that ends inside the block fills
    // only the front of it.
    const auto part = game.subspan(kBlockOffset, std::min(kBlockSize, game.size() - kBlockOffset));
    std::copy(part.begin(), part.end(), block.begin());
  }
  return block;
}

bool PutBlock(Bytes& game, const Block& block, Problem& problem) {
  if (game.size() < kBlockEnd) {
    problem = {"holds no whole terrain block (" + std::to_string(game.size()) +
               " bytes; a game file has at least " + std::to_string(kBlockEnd) + ")"};
    return false;
  }
  // Overwrites in place, so the file keeps its size and its other bytes.
  std::copy(block.begin(), block.end(), game.begin() + static_cast<std::ptrdiff_t>(kBlockOffset));
  return true;
}

Bytes TerBytes(const Block& block) {
  return Bytes(block.begin(), block.end());
}

bool ReadTer(ByteView bytes, Block& block, Problem& problem) {
  if (bytes.size() != kBlockSize) {
    problem = {"is " + std::to_string(bytes.size()) + " bytes; a terrain is exactly " +
               std::to_string(kBlockSize)};
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return true;
}

}  // namespace marl::formats
