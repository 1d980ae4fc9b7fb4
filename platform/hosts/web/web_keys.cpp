#include "platform/hosts/web/web_keys.h"

#include <cmath>
#include <cstdint>

#include "platform/frame.h"
#include "platform/keys.h"

namespace marl {
namespace {

// A key without a character: its scan code, or 0 when it has none.
// clang-format off
std::uint8_t ScanOf(std::string_view key, bool ctrl) {
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    for (char c : key.substr(1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -100;
    if (n >= 1 && n <= 10) return static_cast<std::uint8_t>(kScanF1 + n - 1);
    if (n == 11) return kScanF11;
    if (n == 12) return kScanF12;
    return 0;
  }
  if (key == "ArrowUp") return ctrl ? 0 : kScanUp;  // Ctrl-Up and Ctrl-Down have no code
  if (key == "ArrowDown") return ctrl ? 0 : kScanDown;
  if (key == "ArrowLeft") return ctrl ? kScanCtrlLeft : kScanLeft;
  if (key == "ArrowRight") return ctrl ? kScanCtrlRight : kScanRight;
  if (key == "Home") return ctrl ? kScanCtrlHome : kScanHome;
  if (key == "End") return ctrl ? kScanCtrlEnd : kScanEnd;
  if (key == "PageUp") return ctrl ? kScanCtrlPgUp : kScanPgUp;
  if (key == "PageDown") return ctrl ? kScanCtrlPgDn : kScanPgDn;
  if (key == "Insert") return kScanIns;
  if (key == "Delete") return kScanDel;
  return 0;
}
// clang-format on

}  // namespace

std::optional<KeyResult> WebKey(std::string_view key, bool ctrl, bool alt) {
  if ((key == "Pause" || key == "Cancel") && ctrl) return KeyResult{0, 0};
  if (const std::uint8_t scan = ScanOf(key, ctrl)) return KeyResult{0, scan};
  if (key == "Enter") return alt ? std::nullopt : std::optional(KeyResult{13, 0});
  if (key == "Escape") return KeyResult{27, 0};
  if (key == "Backspace") return KeyResult{8, 0};
  if (key == "Tab") return KeyResult{9, 0};
  if (key.empty()) return std::nullopt;
  const auto c = static_cast<unsigned char>(key[0]);
  // One character outside ASCII (a name such as "Dead" or "Shift" is ASCII); AltGr may
  // hold Ctrl and Alt together.
  if (c >= 0xC2 && key.size() == (c >= 0xF0 ? 4u : c >= 0xE0 ? 3u : 2u))
    return ctrl == alt ? std::optional(KeyResult{0, kScanOtherCharacter}) : std::nullopt;
  if (key.size() != 1) return std::nullopt;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    const char letter = static_cast<char>(c | 0x20);
    if (ctrl && !alt) return KeyResult{static_cast<std::uint8_t>(letter - 'a' + 1), 0};
    if (alt && !ctrl) return KeyResult{0, ScanOfAltLetter(letter)};
  }
  // Printable ASCII only; the rest has no code in this keyboard layer.
  if (ctrl || alt || c < 32 || c >= 127) return std::nullopt;
  return KeyResult{c, 0};
}

bool LeftToBrowser(std::string_view key, bool at_event_wait) {
  return key == "F5" || key == "F11" || key == "F12" || (key == "Tab" && at_event_wait);
}

PointerState WebPointer(int buttons, double x, double y, double width, double height) {
  // Multiplied before dividing, so that a position on a pixel's edge, which is a whole
  // multiple of the pixel's size, gives that pixel exactly and never the one before it.
  const double column = width > 0 ? std::floor(x * kScreenWidth / width) : std::floor(x);
  const double row = height > 0 ? std::floor(y * kScreenHeight / height) : std::floor(y);
  return {buttons, 2 * static_cast<int>(column), static_cast<int>(row)};
}

}  // namespace marl
