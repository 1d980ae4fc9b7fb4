// Keyboard services.
#pragma once

#include <cstdint>
#include <string>

namespace marl {

// BIOS scan codes of keys without a character.
enum ScanCode : std::uint8_t {
  kScanBreak = 0,  // Ctrl-Break
  kScanF1 = 59,
  kScanF2 = 60,
  kScanF3 = 61,
  kScanF10 = 68,
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
  kScanCtrlLeft = 115,
  kScanCtrlRight = 116,
  kScanCtrlEnd = 117,
  kScanCtrlPgDn = 118,
  kScanCtrlHome = 119,
  kScanCtrlPgUp = 132,
  kScanF11 = 133,
  kScanF12 = 134,
};

// Decides whether a close of the window ends the program; false: the program goes on.
using CloseQuestion = bool (*)();
// Without a question (the start) a close ends the program at once. While the question runs,
// a second close ends it at once.
void SetCloseQuestion(CloseQuestion question);

// Never waits for a key: the empty string, one character, or the byte 0 and a scan code.
// With standard input redirected it reads one byte from it instead; the end of that input
// ends the program. A close of the window ends it too, unless the close question says no;
// the poll then gives nothing.
std::string PollKey();

// Takes every key waiting at the keyboard.
void DiscardTypedAhead();
// Waits for one key at the keyboard and takes it, without echo. A closed window counts.
void WaitAnyKey();

void Beep();

}  // namespace marl
