/*
 * Keeps one process-wide table of 256 handlers, empty at the start, and runs the chosen one on a
 * copy of the caller's registers.
 */
#include "platform/interrupts.h"

#include <array>

#include "platform/errors.h"

namespace marl {
namespace {

std::array<InterruptHandler, 256> vectors{};

}  // namespace

void CallInterrupt(int number, const RegisterSet& in, RegisterSet& out) {
  if (number < 0 || number > 255) RaiseError(kIllegalFunctionCall);
  RegisterSet registers = in;  // copied first: `in` and `out` may be the same record
  if (InterruptHandler handler = vectors[static_cast<std::size_t>(number)]) handler(registers);
  out = registers;
}

void SetInterruptVector(int number, InterruptHandler handler) {
  // Only the low byte counts here, so 0x133 sets vector 0x33, where CallInterrupt raises an error.
  // A null handler empties the vector.
  vectors[static_cast<std::size_t>(number & 0xFF)] = handler;
}

InterruptHandler GetInterruptVector(int number) {
  return vectors[static_cast<std::size_t>(number & 0xFF)];
}

void ResetInterruptVectors() {
  vectors.fill(nullptr);
}

}  // namespace marl
