/*
 * Turns SDL key presses and typed text into KeyResult pairs: a character with scan code 0, or
 * character 0 with a scan code. KeyOfPress handles keys that type no plain character and the Ctrl
 * and Alt letters; KeysOfText handles the text SDL reports separately. A plain letter gives
 * nothing from KeyOfPress, because it would otherwise arrive twice.
 */
#include "platform/hosts/sdl/sdl_keys.h"

#include <SDL.h>

#include <string_view>

#include "platform/keys.h"

namespace marl {
namespace {

// The grey key a keypad key stands for with NumLock off; the key itself otherwise.
// clang-format off
SDL_Keycode NavigationTwin(const SDL_Keysym& key) {
  // With NumLock on, the digits come in as text instead.
  if (key.mod & KMOD_NUM) return key.sym;
  switch (key.scancode) {
    case SDL_SCANCODE_KP_7: return SDLK_HOME;
    case SDL_SCANCODE_KP_8: return SDLK_UP;
    case SDL_SCANCODE_KP_9: return SDLK_PAGEUP;
    case SDL_SCANCODE_KP_4: return SDLK_LEFT;
    case SDL_SCANCODE_KP_6: return SDLK_RIGHT;
    case SDL_SCANCODE_KP_1: return SDLK_END;
    case SDL_SCANCODE_KP_2: return SDLK_DOWN;
    case SDL_SCANCODE_KP_3: return SDLK_PAGEDOWN;
    case SDL_SCANCODE_KP_0: return SDLK_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return SDLK_DELETE;
    // Keypad 5 has no twin and stays itself.
    default: return key.sym;
  }
}

// A key without a character: its scan code, or 0 when it has none.
std::uint8_t ScanOf(SDL_Keycode sym, bool ctrl) {
  // Relies on F1 to F10 being consecutive in both numberings: F3 gives kScanF1 + 2. Ctrl makes no
  // difference here, and F11 falls through to 0.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<std::uint8_t>(kScanF1 + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_F12: return kScanF12;
    case SDLK_UP: return ctrl ? 0 : kScanUp;  // Ctrl-Up and Ctrl-Down have no code
    case SDLK_DOWN: return ctrl ? 0 : kScanDown;
    case SDLK_LEFT: return ctrl ? kScanCtrlLeft : kScanLeft;
    case SDLK_RIGHT: return ctrl ? kScanCtrlRight : kScanRight;
    case SDLK_HOME: return ctrl ? kScanCtrlHome : kScanHome;
    case SDLK_END: return ctrl ? kScanCtrlEnd : kScanEnd;
    case SDLK_PAGEUP: return ctrl ? kScanCtrlPgUp : kScanPgUp;
    case SDLK_PAGEDOWN: return ctrl ? kScanCtrlPgDn : kScanPgDn;
    case SDLK_INSERT: return kScanIns;
    case SDLK_DELETE: return kScanDel;
    default: return 0;
  }
}
// clang-format on

}  // namespace

std::optional<KeyResult> KeyOfPress(const SDL_Keysym& key) {
  const SDL_Keycode sym = NavigationTwin(key);
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  // Tested before the general lookup, which has no code for these keys.
  if ((sym == SDLK_PAUSE || sym == SDLK_CANCEL) && ctrl) return KeyResult{0, kScanBreak};
  // Alt is not looked at here, so Alt with an arrow gives the plain arrow's code.
  if (const std::uint8_t scan = ScanOf(sym, ctrl)) return KeyResult{0, scan};
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (alt) return std::nullopt;
      return KeyResult{13, 0};
    case SDLK_ESCAPE:
      return KeyResult{27, 0};
    case SDLK_BACKSPACE:
      return KeyResult{8, 0};
    case SDLK_TAB:
      return KeyResult{9, 0};
    default:
      break;
  }
  if (sym >= SDLK_a && sym <= SDLK_z) {
    const char letter = static_cast<char>(sym);
    // Ctrl-A to Ctrl-Z become 1 to 26: for Ctrl-C, 'c' - 'a' + 1 is 3. Ctrl and Alt held together
    // match neither line and give no key.
    if (ctrl && !alt) return KeyResult{static_cast<std::uint8_t>(letter - 'a' + 1), 0};
    if (alt && !ctrl) return KeyResult{0, ScanOfAltLetter(letter)};
  }
  return std::nullopt;
}

// Works byte by byte on UTF-8. "é" is C3 A9: C3 adds one kScanOtherCharacter and A9, a
// continuation byte below C0, adds nothing, so each such character counts once. Control bytes and
// 127 are dropped.
std::vector<KeyResult> KeysOfText(std::string_view text) {
  std::vector<KeyResult> keys;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 32 && c < 127) {
      keys.push_back({c, 0});
    } else if (c >= 0xC0) {  // the first byte of a character outside ASCII
      keys.push_back({0, kScanOtherCharacter});
    }
  }
  return keys;
}

}  // namespace marl
