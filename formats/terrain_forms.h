// The terrain outside a game file: the block as it travels between programs, and the common
// types of the readers and writers of its forms (raw, CSV, PNG) and of patches.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/game_file.h"

namespace marl::formats {

inline constexpr auto kBlockSize = static_cast<std::size_t>(kColumns);
inline constexpr auto kBlockOffset = static_cast<std::size_t>(kTerrainBlockOffset);
inline constexpr std::size_t kBlockEnd = kBlockOffset + kBlockSize;

using Block = std::array<std::uint8_t, kBlockSize>;
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// What a reader refuses, in words for the user; `line` is the text line it is about (from
// 1), or 0 when the input is not text.
struct Problem {
  std::string message;
  int line = 0;
};

// The block of a game file as the editor reads it: a file that ends early gives zeros past
// its end.
Block BlockOf(ByteView game);
// `game` with `block` in its terrain block; false (and `problem`) when `game` does not hold
// the whole block.
bool PutBlock(Bytes& game, const Block& block, Problem& problem);

// The raw form: exactly the block's bytes.
Bytes TerBytes(const Block& block);
bool ReadTer(ByteView bytes, Block& block, Problem& problem);

}  // namespace marl::formats
