// Software interrupts: the register record and a vector table of handlers.
#pragma once

#include <cstdint>

namespace marl {

struct RegisterSet {
  std::int16_t ax = 0;
  std::int16_t bx = 0;
  std::int16_t cx = 0;
  std::int16_t dx = 0;
  std::int16_t bp = 0;
  std::int16_t si = 0;
  std::int16_t di = 0;
  std::int16_t flags = 0;
  friend bool operator==(const RegisterSet&, const RegisterSet&) = default;
};

// The interrupt the mouse driver answers.
inline constexpr int kMouseInterrupt = 0x33;

// A handler works on the registers as the interrupt found them and leaves its results there.
using InterruptHandler = void (*)(RegisterSet& registers);

// Raises interrupt `number` with the registers of `in` and stores the registers after it
// in `out`; `in` and `out` may be one record. A vector that was never set is not called:
// the registers come back as they went in.
void CallInterrupt(int number, const RegisterSet& in, RegisterSet& out);

void SetInterruptVector(int number, InterruptHandler handler);
InterruptHandler GetInterruptVector(int number);
void ResetInterruptVectors();

}  // namespace marl
