// Keyboard services.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keys.h"

namespace marl {

// Never waits for a key: the empty string, one character, or the byte 0 and a scan code.
// With standard input redirected it reads one byte from it instead; the end of that input
// ends the program.
std::string PollKey();

// Takes every key waiting at the keyboard.
void DiscardTypedAhead();
// Waits for one key at the keyboard and takes it, without echo. A closed window counts.
void WaitAnyKey();

void Beep();

}  // namespace marl
