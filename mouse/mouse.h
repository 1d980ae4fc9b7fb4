// The four mouse operations over the driver at interrupt 33h.
#pragma once

#include <cstdint>

namespace marl {

// -1 when a driver answers, 0 when none does.
std::int16_t MouseReset();
void MouseShow();
void MouseHide();
// Buttons (bit 0 left, bit 1 right, bit 2 middle) and the position in driver units.
void MouseStatus(std::int16_t& buttons, std::int16_t& x, std::int16_t& y);

}  // namespace marl
