/*
 * Checks the browser host's input translation against tables of expected answers. WebKey turns a
 * DOM key value plus Ctrl and Alt into a character, a scan code or nothing; LeftToBrowser says
 * whether the browser or the program gets a key; WebPointer turns a position in CSS pixels into a
 * pointer state. The key table and the edge table feed parameterized tests, so each row runs and
 * is reported under its own name, while the two smaller tests keep their cases in the body. No
 * test leaves state behind for another, so they can run in any order.
 */
#include "platform/hosts/web/web_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/keyboard.h"

namespace marl {
namespace {

struct KeyCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  const char* key;  // the DOM `key` value
  bool ctrl;
  bool alt;
  // Empty when the key gives the program nothing, which differs from a result that carries a code.
  std::optional<KeyResult> result;
};

// A character result leaves the scan code at zero: Ch('a') is {97, 0}. The cast is needed because
// braces refuse to narrow an int parameter to a byte.
constexpr KeyResult Ch(int c) {
  return {static_cast<std::uint8_t>(c), 0};
}
// The mirror of Ch: a zero character says that the scan code carries the key, so Alt-A is {0, 30}.
constexpr KeyResult Sc(int s) {
  return {0, static_cast<std::uint8_t>(s)};
}

// The codes the desktop host gives for the same keys.
const KeyCase kKeys[] = {
    {"letter", "a", false, false, Ch('a')},
    {"shifted_letter", "A", false, false, Ch('A')},
    {"digit", "7", false, false, Ch('7')},
    {"blank", " ", false, false, Ch(' ')},
    {"tilde", "~", false, false, Ch('~')},
    {"non_ascii_refused_aloud", "\xc3\xa9", false, false, Sc(kScanOtherCharacter)},
    {"euro_by_altgr_refused_aloud", "\xe2\x82\xac", true, true, Sc(kScanOtherCharacter)},
    {"emoji_refused_aloud", "\xf0\x9f\x98\x80", false, false, Sc(kScanOtherCharacter)},
    {"ctrl_non_ascii_has_no_code", "\xc3\xa9", true, false, std::nullopt},
    {"two_characters_have_no_code", "\xc3\xa9\xc3\xa9", false, false, std::nullopt},
    {"ctrl_letter", "z", true, false, Ch(26)},
    {"ctrl_shifted_letter", "C", true, false, Ch(3)},
    {"ctrl_digit_has_no_code", "5", true, false, std::nullopt},
    {"alt_letter", "a", false, true, Sc(30)},
    {"alt_top_row", "q", false, true, Sc(16)},
    {"alt_bottom_row", "m", false, true, Sc(50)},
    {"ctrl_alt_letter_has_no_code", "a", true, true, std::nullopt},
    {"alt_digit_has_no_code", "1", false, true, std::nullopt},
    {"enter", "Enter", false, false, Ch(13)},
    {"ctrl_enter", "Enter", true, false, Ch(13)},
    {"alt_enter_has_no_code", "Enter", false, true, std::nullopt},
    {"escape", "Escape", false, false, Ch(27)},
    {"backspace", "Backspace", false, false, Ch(8)},
    {"tab", "Tab", false, false, Ch(9)},
    {"f1", "F1", false, false, Sc(kScanF1)},
    {"f2", "F2", false, false, Sc(kScanF2)},
    {"f3", "F3", false, false, Sc(kScanF3)},
    {"f10", "F10", false, false, Sc(kScanF10)},
    {"f11", "F11", false, false, Sc(kScanF11)},
    {"f12", "F12", false, false, Sc(kScanF12)},
    {"f13_has_no_code", "F13", false, false, std::nullopt},
    {"up", "ArrowUp", false, false, Sc(kScanUp)},
    {"ctrl_up_has_no_code", "ArrowUp", true, false, std::nullopt},
    {"ctrl_down_has_no_code", "ArrowDown", true, false, std::nullopt},
    {"left", "ArrowLeft", false, false, Sc(kScanLeft)},
    {"ctrl_left", "ArrowLeft", true, false, Sc(kScanCtrlLeft)},
    {"ctrl_right", "ArrowRight", true, false, Sc(kScanCtrlRight)},
    {"home", "Home", false, false, Sc(kScanHome)},
    {"ctrl_home", "Home", true, false, Sc(kScanCtrlHome)},
    {"ctrl_end", "End", true, false, Sc(kScanCtrlEnd)},
    {"page_up", "PageUp", false, false, Sc(kScanPgUp)},
    {"ctrl_page_down", "PageDown", true, false, Sc(kScanCtrlPgDn)},
    {"insert", "Insert", false, false, Sc(kScanIns)},
    {"delete", "Delete", false, false, Sc(kScanDel)},
    {"ctrl_break", "Cancel", true, false, Sc(kScanBreak)},
    {"ctrl_pause", "Pause", true, false, Sc(kScanBreak)},
    {"pause_alone_has_no_code", "Pause", false, false, std::nullopt},
    {"shift_has_no_code", "Shift", false, false, std::nullopt},
    {"dead_key_has_no_code", "Dead", false, false, std::nullopt},
};

class WebKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WebKeyTest, GivesTheDesktopCode) {
  const KeyCase& c = GetParam();
  const std::optional<KeyResult> got = WebKey(c.key, c.ctrl, c.alt);
  ASSERT_EQ(got.has_value(), c.result.has_value());
  // The assertion above has returned unless both sides are filled or both are empty, so testing
  // one is enough before reading the two.
  if (got) {
    EXPECT_EQ(got->ch, c.result->ch);
    EXPECT_EQ(got->scan, c.result->scan);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, WebKeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& p) { return std::string(p.param.name); });

struct BrowserKeyCase {
  const char* key;
  // True at the main loop's wait for events, false at another wait.
  bool at_event_wait;
  bool browser;  // the browser acts on it; otherwise the program gets it
};

// F5 and Tab are tried at both waits: F5 goes to the browser either way, while Tab does so only at
// the main loop and reaches the program elsewhere.
TEST(LeftToBrowser, KeysTheProgramIgnoresGoToTheBrowser) {
  const BrowserKeyCase cases[] = {
      {"F5", false, true},     {"F5", true, true},         {"F11", false, true},
      {"F12", true, true},     {"Tab", true, true},        {"Tab", false, false},
      {"F1", true, false},     {"F2", true, false},        {"F10", true, false},
      {"Escape", true, false}, {"Backspace", true, false}, {"a", true, false},
  };
  for (const BrowserKeyCase& c : cases)
    EXPECT_EQ(LeftToBrowser(c.key, c.at_event_wait), c.browser)
        << c.key << (c.at_event_wait ? " at the main loop" : " at another wait");
}

// Columns come out doubled, rows do not. At 960x600 a picture pixel is 3 CSS pixels wide and high,
// so x 959.5 falls in column 319 and is reported as 638, and y 300 is row 100. Left of the canvas
// the division rounds down: -4 / 3 gives column -2, reported as -4.
TEST(WebPointer, ScalesCssPixelsToPictureColumnsAndRows) {
  // A canvas shown three times its size: CSS pixel 0..2 is picture column 0.
  EXPECT_EQ(WebPointer(1, 0, 0, 960, 600), (PointerState{1, 0, 0}));
  EXPECT_EQ(WebPointer(0, 2.9, 2.9, 960, 600), (PointerState{0, 0, 0}));
  EXPECT_EQ(WebPointer(2, 3, 599, 960, 600), (PointerState{2, 2, 199}));
  EXPECT_EQ(WebPointer(4, 959.5, 300, 960, 600), (PointerState{4, 638, 100}));
  // Beyond the canvas while a drag goes on: outside the picture, for the driver to clamp.
  EXPECT_EQ(WebPointer(1, -4, 605, 960, 600), (PointerState{1, -4, 201}));
}

// A position in the 4:3 look, fractional as pointer events give it on a high-DPI screen, a
// touch screen or a scaled page, and the picture pixel under it.
struct EdgeCase {
  const char* name;
  double box_width;  // the canvas's CSS size
  double box_height;
  double x;
  double y;
  // In picture pixels, 0 to 319 inside the canvas; the test doubles it before comparing.
  int column;
  int row;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EdgeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) {
  *os << c.name << " (" << c.x << ", " << c.y << ") in " << c.box_width << "x" << c.box_height;
}

// A position exactly on an edge belongs to the pixel that begins there: 836 / 320 is 2.6125, so
// 209 is column 80 and 208.99 still column 79. The right and bottom edges therefore give 320 and
// 200, one past the picture. The negative rows tell rounding down from cutting off the fraction:
// -0.25 / 1.25 is -0.2, which must become -1, not 0.
const EdgeCase kEdges[] = {
    // 836x627, the 4:3 box of a 1024x768 window: a column is 2.6125 CSS pixels wide.
    {"wide_before_first_edge", 836, 627, 2.61, 3.13, 0, 0},
    {"wide_past_first_edge", 836, 627, 2.62, 3.14, 1, 1},
    {"wide_just_before_column_80", 836, 627, 208.99, 100, 79, 31},
    {"wide_on_column_80", 836, 627, 209, 100, 80, 31},
    {"wide_on_column_160", 836, 627, 418, 313.5, 160, 100},
    {"wide_last_pixel", 836, 627, 835.99, 626.99, 319, 199},
    {"wide_on_right_and_bottom_edge", 836, 627, 836, 627, 320, 200},
    // 612x459 at twice the pixel density: positions come in half CSS pixels.
    {"dense_half_pixel_before_first_edge", 612, 459, 1.5, 2, 0, 0},
    {"dense_past_first_edge", 612, 459, 2, 2.5, 1, 1},
    {"dense_before_column_80", 612, 459, 152.5, 458.5, 79, 199},
    {"dense_on_column_80", 612, 459, 153, 229.5, 80, 100},
    // 400x300: a pixel 1.25 across and 1.5 down, every edge exact.
    {"small_on_first_edges", 400, 300, 1.25, 1.5, 1, 1},
    {"small_just_before_first_edges", 400, 300, 1.2499, 1.4999, 0, 0},
    {"small_quarter_before_last_edges", 400, 300, 398.5, 298.25, 318, 198},
    {"small_on_last_edges", 400, 300, 398.75, 298.5, 319, 199},
    {"small_left_of_the_canvas_in_a_drag", 400, 300, -0.25, -0.25, -1, -1},
    {"small_on_the_edge_left_of_the_canvas", 400, 300, -1.25, -1.5, -1, -1},
};

class WebPointerEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(WebPointerEdgeTest, GivesThePixelUnderThePosition) {
  const EdgeCase& c = GetParam();
  // The button value stays 1 throughout, since only the position varies here.
  EXPECT_EQ(WebPointer(1, c.x, c.y, c.box_width, c.box_height),
            (PointerState{1, 2 * c.column, c.row}));
}

INSTANTIATE_TEST_SUITE_P(Edges, WebPointerEdgeTest, ::testing::ValuesIn(kEdges),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace marl
