/*
 * Runs tables of SDL key presses and UTF-8 texts through KeyOfPress and KeysOfText and compares
 * what comes out with the expected key results. The two functions divide the keyboard between
 * them: a press gives navigation, function and control keys, while printable characters come from
 * the text, so a typed letter is not taken twice. Each table row becomes a test of its own, and a
 * new case needs only a new row.
 */
#include "platform/hosts/sdl/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/keyboard.h"

namespace marl {
namespace {

struct KeyCase {
  const char* name;
  SDL_Scancode scancode;
  SDL_Keycode sym;
  Uint16 mod;
  // std::nullopt when the press gives no key: it has no code, as keypad 5 with NumLock off, or its
  // character comes as text.
  std::optional<KeyResult> expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the name when a case fails; without
// it the struct would print as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr Uint16 kNone = KMOD_NONE;
constexpr Uint16 kCtrl = KMOD_LCTRL;
constexpr Uint16 kNum = KMOD_NUM;

// A key without a character: 0 stands first and the scan code second, the other way round from
// Enter's {13, 0}.
KeyResult Sc(std::uint8_t scan) {
  return {0, scan};
}

const KeyCase kKeys[] = {
    // Keypad with NumLock off: the results of the grey twins.
    {"kp_home", SDL_SCANCODE_KP_7, SDLK_KP_7, kNone, Sc(kScanHome)},
    {"kp_up", SDL_SCANCODE_KP_8, SDLK_KP_8, kNone, Sc(kScanUp)},
    {"kp_pgup", SDL_SCANCODE_KP_9, SDLK_KP_9, kNone, Sc(kScanPgUp)},
    {"kp_left", SDL_SCANCODE_KP_4, SDLK_KP_4, kNone, Sc(kScanLeft)},
    {"kp_right", SDL_SCANCODE_KP_6, SDLK_KP_6, kNone, Sc(kScanRight)},
    {"kp_end", SDL_SCANCODE_KP_1, SDLK_KP_1, kNone, Sc(kScanEnd)},
    {"kp_down", SDL_SCANCODE_KP_2, SDLK_KP_2, kNone, Sc(kScanDown)},
    {"kp_pgdn", SDL_SCANCODE_KP_3, SDLK_KP_3, kNone, Sc(kScanPgDn)},
    {"kp_ins", SDL_SCANCODE_KP_0, SDLK_KP_0, kNone, Sc(kScanIns)},
    {"kp_del", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, kNone, Sc(kScanDel)},
    {"kp_5_nothing", SDL_SCANCODE_KP_5, SDLK_KP_5, kNone, std::nullopt},
    {"kp_ctrl_home", SDL_SCANCODE_KP_7, SDLK_KP_7, kCtrl, Sc(kScanCtrlHome)},
    {"kp_ctrl_end", SDL_SCANCODE_KP_1, SDLK_KP_1, kCtrl, Sc(kScanCtrlEnd)},
    {"kp_ctrl_left", SDL_SCANCODE_KP_4, SDLK_KP_4, kCtrl, Sc(kScanCtrlLeft)},
    {"kp_ctrl_right", SDL_SCANCODE_KP_6, SDLK_KP_6, kCtrl, Sc(kScanCtrlRight)},
    {"kp_ctrl_pgup", SDL_SCANCODE_KP_9, SDLK_KP_9, kCtrl, Sc(kScanCtrlPgUp)},
    {"kp_ctrl_pgdn", SDL_SCANCODE_KP_3, SDLK_KP_3, kCtrl, Sc(kScanCtrlPgDn)},
    {"kp_ctrl_up_no_code", SDL_SCANCODE_KP_8, SDLK_KP_8, kCtrl, std::nullopt},
    // Keypad keys some layouts already report by their navigation names.
    {"kp_home_named", SDL_SCANCODE_KP_7, SDLK_HOME, kNone, Sc(kScanHome)},
    // NumLock on: digits, which come as text, not as a key press result.
    {"kp_7_numlock", SDL_SCANCODE_KP_7, SDLK_KP_7, kNum, std::nullopt},
    {"kp_0_numlock", SDL_SCANCODE_KP_0, SDLK_KP_0, kNum, std::nullopt},
    {"kp_period_numlock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, kNum, std::nullopt},
    // The grey keys, with NumLock either way.
    {"grey_home", SDL_SCANCODE_HOME, SDLK_HOME, kNum, Sc(kScanHome)},
    {"grey_del", SDL_SCANCODE_DELETE, SDLK_DELETE, kNone, Sc(kScanDel)},
    {"grey_ctrl_left", SDL_SCANCODE_LEFT, SDLK_LEFT, kCtrl, Sc(kScanCtrlLeft)},
    {"kp_enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kNone, KeyResult{13, 0}},
    {"f2", SDL_SCANCODE_F2, SDLK_F2, kNone, Sc(kScanF2)},
    {"ctrl_c", SDL_SCANCODE_C, SDLK_c, kCtrl, KeyResult{3, 0}},
    {"ctrl_break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, kCtrl, Sc(kScanBreak)},
    {"letter_as_text", SDL_SCANCODE_A, SDLK_a, kNone, std::nullopt},
};

class KeyOfPressTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyOfPressTest, GivesTheKeyResult) {
  const KeyCase& c = GetParam();
  // Zeroed first, so that the field no case sets holds no stray value.
  SDL_Keysym key{};
  key.scancode = c.scancode;
  key.sym = c.sym;
  key.mod = c.mod;
  EXPECT_EQ(KeyOfPress(key), c.expected);
}

// These become parts of test names, so they must be unique within the table and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, KeyOfPressTest, ::testing::ValuesIn(kKeys),
                         [](const auto& p) { return std::string(p.param.name); });

struct TextCase {
  const char* name;
  const char* text;  // UTF-8, as SDL gives it
  std::vector<KeyResult> keys;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

// Expected once for a whole character beyond ASCII, not once a byte: the three bytes e2 82 ac give
// one such key.
constexpr KeyResult kOther{0, kScanOtherCharacter};

// A hex escape takes in every hex digit after it. "\xa9t" ends before the t, but a letter from a
// to f there would need the string split in two.
const TextCase kTexts[] = {
    {"ascii", "a~ ", {{'a', 0}, {'~', 0}, {' ', 0}}},
    {"accent_refused_aloud", "\xc3\xa9t\xc3\xa9", {kOther, {'t', 0}, kOther}},
    {"three_bytes_one_key", "\xe2\x82\xac", {kOther}},
    {"four_bytes_one_key", "\xf0\x9f\x98\x80", {kOther}},
    {"controls_nothing", "\t\x7f", {}},
};

class KeysOfTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(KeysOfTextTest, GivesOneKeyACharacter) {
  EXPECT_EQ(KeysOfText(GetParam().text), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysOfTextTest, ::testing::ValuesIn(kTexts),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace marl
