#include "mouse/mouse.h"

#include "platform/interrupts.h"

namespace marl {
namespace {

// Raises the driver function with a fresh zeroed record, which holds the results after it.
RegisterSet CallDriver(std::int16_t function) {
  RegisterSet registers{};
  int number = kMouseInterrupt;
  registers.ax = function;
  CallInterrupt(number, registers, registers);
  return registers;
}

}  // namespace

std::int16_t MouseReset() {
  return CallDriver(0).ax;
}

void MouseShow() {
  CallDriver(1);
}

void MouseHide() {
  CallDriver(2);
}

void MouseStatus(std::int16_t& buttons, std::int16_t& x, std::int16_t& y) {
  const RegisterSet registers = CallDriver(3);
  buttons = registers.bx;
  x = registers.cx;
  y = registers.dx;
}

}  // namespace marl
