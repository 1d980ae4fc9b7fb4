// The BIOS keyboard's codes for keys without a character, as every host reports them.
#pragma once

#include <cstdint>
#include <string_view>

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

// The scan code of Alt with a lower-case letter: the letter key's position on the keyboard.
constexpr std::uint8_t ScanOfAltLetter(char letter) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::uint8_t kFirst[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    if (auto i = kRows[r].find(letter); i != std::string_view::npos)
      return static_cast<std::uint8_t>(kFirst[r] + i);
  return 0;
}

}  // namespace marl
