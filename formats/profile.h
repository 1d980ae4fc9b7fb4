// The terrain as a picture: its profile, one pixel column a terrain column, 256 rows with
// height 255 at the top; the ground white, the sky black. How a picture's colours become
// ground or sky is stated here once, for every decoder.
#pragma once

#include <cstdint>

#include "formats/terrain_forms.h"

namespace marl::formats {

inline constexpr int kProfileHeight = 256;
inline constexpr std::uint8_t kGround = 255;
inline constexpr std::uint8_t kSky = 0;
inline constexpr int kGroundFrom = 128;  // the least grey that counts as ground

// The profile as 8-bit grey samples, row by row from the top.
Bytes ProfilePixels(const Block& block);

// The grey of an 8-bit RGBA pixel, laid over black: Y = (299 R + 587 G + 114 B) / 1000, then
// Y A / 255, both truncated.
std::uint8_t Grey(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// False (and `problem`) unless a picture of that size is a profile, one pixel column a
// terrain column and kProfileHeight rows.
bool CheckProfileSize(int width, int height, Problem& problem);

// The heights of a decoded picture (8-bit RGBA, row by row from the top): in each column,
// 255 minus the first row from the top that is ground. A pixel is ground when its grey is
// kGroundFrom or more; but when the most common colour of the top row (the sky's) and that
// of the bottom row (the ground's) have different greys and that rule would not tell the
// first as sky and the second as ground (a light sky, a dark ground), a pixel is ground when
// its grey is at least as near the ground's grey as the sky's, and each column's ground must
// then be one run up from the bottom.
bool ReadProfile(int width, int height, ByteView rgba, Block& block, Problem& problem);

}  // namespace marl::formats
