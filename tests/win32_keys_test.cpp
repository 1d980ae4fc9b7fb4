/*
 * Checks how the Windows host turns keyboard messages into key results. KeyFromKeyDown takes a
 * virtual key and KeyFromChar a character unit, each with the state of Ctrl and Alt, and either
 * may give nothing. The two tables fit together: where one function gives a code for a key press,
 * the other gives nothing for the same press, so a key is not delivered twice.
 */
#include "platform/hosts/win32/win32_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "platform/keys.h"

namespace marl {
namespace {

struct Mods {
  bool ctrl = false;
  bool alt = false;
};
constexpr Mods kPlain{};
constexpr Mods kCtrl{true, false};
constexpr Mods kAlt{false, true};
// Windows reports AltGr as Ctrl and Alt together, so this pair also stands for characters typed
// with AltGr.
constexpr Mods kCtrlAlt{true, true};

// A plain 'A' gives nothing here because its character arrives through KeyFromChar. Ctrl-A is the
// reverse: this function gives 1, the letter's place in the alphabet, and the character table
// expects nothing for unit 1. Enter also gives its 13 only here.
TEST(Win32Keys, KeyDownGivesTheBiosCodes) {
  struct Case {
    unsigned key;
    Mods mods;
    // Ctrl-Break is a filled result of {0, 0}, so "no key" has to be an empty optional and cannot
    // be told by zeros.
    std::optional<KeyResult> result;
  };
  const Case cases[] = {
      {VK_F1, kPlain, KeyResult{0, 59}},     {VK_F2, kPlain, KeyResult{0, 60}},
      {VK_F10, kPlain, KeyResult{0, 68}},    {VK_F11, kPlain, KeyResult{0, 133}},
      {VK_F12, kAlt, KeyResult{0, 134}},     {VK_UP, kPlain, KeyResult{0, 72}},
      {VK_UP, kCtrl, std::nullopt},          {VK_DOWN, kPlain, KeyResult{0, 80}},
      {VK_DOWN, kCtrl, std::nullopt},        {VK_LEFT, kPlain, KeyResult{0, 75}},
      {VK_LEFT, kCtrl, KeyResult{0, 115}},   {VK_RIGHT, kPlain, KeyResult{0, 77}},
      {VK_RIGHT, kCtrl, KeyResult{0, 116}},  {VK_HOME, kPlain, KeyResult{0, 71}},
      {VK_HOME, kCtrl, KeyResult{0, 119}},   {VK_END, kPlain, KeyResult{0, 79}},
      {VK_END, kCtrl, KeyResult{0, 117}},    {VK_PRIOR, kPlain, KeyResult{0, 73}},
      {VK_PRIOR, kCtrl, KeyResult{0, 132}},  {VK_NEXT, kPlain, KeyResult{0, 81}},
      {VK_NEXT, kCtrl, KeyResult{0, 118}},   {VK_INSERT, kPlain, KeyResult{0, 82}},
      {VK_DELETE, kPlain, KeyResult{0, 83}}, {VK_CANCEL, kCtrl, KeyResult{0, 0}},
      {VK_PAUSE, kCtrl, KeyResult{0, 0}},    {VK_PAUSE, kPlain, std::nullopt},
      {VK_RETURN, kPlain, KeyResult{13, 0}}, {VK_RETURN, kCtrl, KeyResult{13, 0}},
      {VK_RETURN, kAlt, std::nullopt},       {VK_ESCAPE, kPlain, KeyResult{27, 0}},
      {VK_BACK, kPlain, KeyResult{8, 0}},    {VK_TAB, kPlain, KeyResult{9, 0}},
      {'A', kPlain, std::nullopt},           {'A', kCtrl, KeyResult{1, 0}},
      {'Z', kCtrl, KeyResult{26, 0}},        {'Q', kAlt, KeyResult{0, 16}},
      {'A', kAlt, KeyResult{0, 30}},         {'M', kAlt, KeyResult{0, 50}},
      {'A', kCtrlAlt, std::nullopt},         {VK_SHIFT, kPlain, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share one test and a failed ASSERT ends
    // the whole loop.
    SCOPED_TRACE(testing::Message()
                 << "key " << c.key << " ctrl " << c.mods.ctrl << " alt " << c.mods.alt);
    const auto result = KeyFromKeyDown(c.key, c.mods.ctrl, c.mods.alt);
    ASSERT_EQ(result.has_value(), c.result.has_value());
    if (result) {
      EXPECT_EQ(*result, *c.result);
    }
  }
}

// Ctrl and Alt together let a character through, but either alone blocks it: '@' passes with both,
// 'q' with Alt does not. A character outside the BMP arrives as two units, and only the first,
// 0xD83D, gives the refusal code, so one emoji is refused once.
TEST(Win32Keys, CharactersArePrintableAsciiWithoutCtrlOrAltOrRefusedAloud) {
  struct Case {
    // A UTF-16 code unit, not a whole character.
    unsigned unit;
    Mods mods;
    std::optional<KeyResult> result;
  };
  const Case cases[] = {
      {'a', kPlain, KeyResult{'a', 0}},
      {'~', kPlain, KeyResult{'~', 0}},
      {' ', kPlain, KeyResult{' ', 0}},
      {' ', kCtrl, std::nullopt},          // Ctrl-Space
      {'@', kCtrlAlt, KeyResult{'@', 0}},  // AltGr
      {'q', kAlt, std::nullopt},
      {13, kPlain, std::nullopt},
      {1, kCtrl, std::nullopt},
      {127, kPlain, std::nullopt},
      {0xE9, kPlain, KeyResult{0, kScanOtherCharacter}},      // é: refused aloud
      {0x20AC, kCtrlAlt, KeyResult{0, kScanOtherCharacter}},  // € by AltGr
      {0xD83D, kPlain, KeyResult{0, kScanOtherCharacter}},    // a pair's first unit
      {0xDE00, kPlain, std::nullopt},                         // and its second
      {0xE9, kAlt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit);
    const auto result = KeyFromChar(c.unit, c.mods.ctrl, c.mods.alt);
    ASSERT_EQ(result.has_value(), c.result.has_value());
    if (result) {
      EXPECT_EQ(*result, *c.result);
    }
  }
}

}  // namespace
}  // namespace marl
