#include "platform/interrupts.h"

#include <array>

#include "platform/errors.h"

namespace marl {
namespace {

std::array<InterruptHandler, 256> vectors{};

// The flags register the caller had, put back after every interrupt.
std::int16_t caller_flags = 0;

}  // namespace

void CallInterrupt(int number, const RegisterSet& in, RegisterSet& out) {
  if (number < 0 || number > 255) RaiseError(kIllegalFunctionCall);
  RegisterSet registers = in;  // copied first: `in` and `out` may be the same record
  const std::int16_t saved_flags = caller_flags;
  if (InterruptHandler handler = vectors[static_cast<std::size_t>(number)]) handler(registers);
  caller_flags = saved_flags;
  out = registers;
}

void SetInterruptVector(int number, InterruptHandler handler) {
  vectors[static_cast<std::size_t>(number & 0xFF)] = handler;
}

InterruptHandler GetInterruptVector(int number) {
  return vectors[static_cast<std::size_t>(number & 0xFF)];
}

void ResetInterruptVectors() {
  vectors.fill(nullptr);
}

}  // namespace marl
