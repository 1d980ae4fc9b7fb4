// The mouse driver: answers interrupt 33h, functions 0 to 3, from the pointer states in the
// program's input queue.
#pragma once

#include "platform/interrupts.h"

namespace marl {

class Host;

// Answers for the current host's pointer, hidden.
void InstallMouseDriver();
// Called at each poll of the keyboard. A program that polls the keyboard again without
// reading the mouse (at the prompt, or waiting for the last key) is not handed the states
// that came meanwhile one by one: the driver keeps only the latest.
void KeyboardPolled();

// Whether the last position the driver reported was a place in the picture: not clamped
// from beyond its edges, and with the pointer in the window.
bool PointerOverPicture();

// The driver's visibility level: 0 visible, below 0 hidden.
int MouseDriverLevel();

}  // namespace marl
