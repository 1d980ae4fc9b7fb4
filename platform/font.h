// The 8x8 character cells of the text grid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace marl {

// Eight rows of one character, bit 7 the leftmost pixel. Characters without a shape are blank.
const std::array<std::uint8_t, 8>& Glyph(std::uint8_t ch);

// Draws the 8x8 cell of `ch` with its top left pixel at `pixels`, rows `stride` bytes apart:
// `colour` where the glyph is set, 0 elsewhere.
void BlitGlyph(std::uint8_t ch, std::uint8_t* pixels, std::size_t stride, std::uint8_t colour);

}  // namespace marl
