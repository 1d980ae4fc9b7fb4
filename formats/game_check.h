// What is taken for a copy of the game: a file that holds the whole terrain block and does not
// start as a picture or a patch does. --any-game takes any file, as zeros past its end.
#pragma once

#include <cstdint>

#include "formats/bytes.h"
#include "formats/problem.h"

namespace marl::formats {

// False (and `problem`) when a file of `size` bytes that starts with `head` (its first bytes,
// up to the terrain block's end) is not a copy of the game.
bool CheckGame(ByteView head, std::uint64_t size, Problem& problem);
// False (and `problem`) when a game of `size` bytes is too large to be read whole.
bool CheckGameSize(std::uint64_t size, Problem& problem);

}  // namespace marl::formats
