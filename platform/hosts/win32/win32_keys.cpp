#include "platform/hosts/win32/win32_keys.h"

#include <windows.h>

#include <cstdint>

#include "platform/keys.h"

namespace marl {
namespace {

constexpr KeyResult Scan(std::uint8_t scan) {
  return {0, scan};
}

// A key without a character: its scan code, or 0 when it has none. The navigation keys come
// as the same virtual keys from the cursor block and from the keypad with Num Lock off.
// clang-format off
std::uint8_t ScanOf(unsigned key, bool ctrl) {
  if (key >= VK_F1 && key <= VK_F10) return static_cast<std::uint8_t>(kScanF1 + (key - VK_F1));
  switch (key) {
    case VK_F11: return kScanF11;
    case VK_F12: return kScanF12;
    case VK_UP: return ctrl ? 0 : kScanUp;  // Ctrl-Up and Ctrl-Down have no code
    case VK_DOWN: return ctrl ? 0 : kScanDown;
    case VK_LEFT: return ctrl ? kScanCtrlLeft : kScanLeft;
    case VK_RIGHT: return ctrl ? kScanCtrlRight : kScanRight;
    case VK_HOME: return ctrl ? kScanCtrlHome : kScanHome;
    case VK_END: return ctrl ? kScanCtrlEnd : kScanEnd;
    case VK_PRIOR: return ctrl ? kScanCtrlPgUp : kScanPgUp;
    case VK_NEXT: return ctrl ? kScanCtrlPgDn : kScanPgDn;
    case VK_INSERT: return kScanIns;
    case VK_DELETE: return kScanDel;
    default: return 0;
  }
}
// clang-format on

}  // namespace

std::optional<KeyResult> KeyFromKeyDown(unsigned virtual_key, bool ctrl, bool alt) {
  // Windows reports Ctrl-Break as VK_CANCEL; some keyboards send Pause with Ctrl held.
  if ((virtual_key == VK_CANCEL || virtual_key == VK_PAUSE) && ctrl) return Scan(kScanBreak);
  if (const std::uint8_t scan = ScanOf(virtual_key, ctrl)) return Scan(scan);
  switch (virtual_key) {
    case VK_RETURN:
      if (alt) return std::nullopt;
      return KeyResult{13, 0};
    case VK_ESCAPE:
      return KeyResult{27, 0};
    case VK_BACK:
      return KeyResult{8, 0};
    case VK_TAB:
      return KeyResult{9, 0};
    default:
      break;
  }
  if (virtual_key >= 'A' && virtual_key <= 'Z') {
    const auto letter = static_cast<char>(virtual_key - 'A' + 'a');
    if (ctrl && !alt) return KeyResult{static_cast<std::uint8_t>(letter - 'a' + 1), 0};
    if (alt && !ctrl) return Scan(ScanOfAltLetter(letter));
  }
  return std::nullopt;
}

std::optional<KeyResult> KeyFromChar(unsigned unit, bool ctrl, bool alt) {
  if (ctrl != alt) return std::nullopt;
  if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;  // a pair's second unit
  if (unit >= 0x80) return Scan(kScanOtherCharacter);
  if (unit < 32 || unit >= 127) return std::nullopt;
  return KeyResult{static_cast<std::uint8_t>(unit), 0};
}

}  // namespace marl
