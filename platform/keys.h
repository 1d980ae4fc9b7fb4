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
  kScanF4 = 62,
  kScanF5 = 63,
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
  // No BIOS code: a character typed that this keyboard layer has no code for (one outside
  // printable ASCII, as the é of été). The line editor refuses it with its bell, so that it
  // is never dropped unheard; elsewhere it is a key without a meaning.
  kScanOtherCharacter = 255,
};

// The character a key may give that the keyboard takes and drops, as the old runtime did.
inline constexpr std::uint8_t kDroppedChar = 0xFD;

// The letter keys' rows: Alt with a letter gives the scan code of the letter key's position,
// counted from the scan code of its row's first key.
struct LetterRow {
  std::string_view letters;
  std::uint8_t first_scan;
};
inline constexpr LetterRow kLetterRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};

// The scan code of Alt with a lower-case letter, 0 for any other character.
constexpr std::uint8_t ScanOfAltLetter(char letter) {
  for (const LetterRow& row : kLetterRows)
    if (auto i = row.letters.find(letter); i != std::string_view::npos)
      return static_cast<std::uint8_t>(row.first_scan + i);
  return 0;
}

// Whether a scan code is one of Alt with a letter.
constexpr bool IsAltLetterScan(std::uint8_t scan) {
  for (const LetterRow& row : kLetterRows)
    if (scan >= row.first_scan && scan < row.first_scan + row.letters.size()) return true;
  return false;
}

}  // namespace marl
