// The 8x8 character cells of the text grid.
#pragma once

#include <array>
#include <cstdint>

namespace marl {

// Eight rows of one character, bit 7 the leftmost pixel. Characters without a shape are blank.
const std::array<std::uint8_t, 8>& Glyph(std::uint8_t ch);

}  // namespace marl
