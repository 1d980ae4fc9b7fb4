// The terrain block of a game file's bytes: read out as the editor reads it, and put back.
#pragma once

#include <array>
#include <cstdint>

#include "formats/bytes.h"
#include "formats/game_file.h"
#include "formats/problem.h"

namespace marl::formats {

using Block = std::array<std::uint8_t, kColumns>;

// A file that ends early gives zeros past its end.
Block BlockOf(ByteView game);
// False (and `problem`) when a game file of `size` bytes does not hold the whole block.
bool CheckHoldsBlock(std::uint64_t size, Problem& problem);
// `game` with `block` in its terrain block; false (and `problem`) when `game` does not hold
// the whole block.
bool PutBlock(Bytes& game, const Block& block, Problem& problem);

}  // namespace marl::formats
