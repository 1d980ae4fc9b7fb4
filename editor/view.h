// The picture: the main view of 320 columns from ViewLeft, the separator and the overview.
#pragma once

#include <cstdint>

namespace marl {

inline constexpr std::int16_t kMaxViewLeft = 2680;

// Clamps `view_left` to 0..2680 in place, draws the whole picture on page 1 and copies it
// onto page 0 with the pointer hidden.
void DrawView(std::int16_t& view_left);

}  // namespace marl
