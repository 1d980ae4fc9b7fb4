/*
 * Checks console input at three depths: TakeItem reducing a finished line to its one item,
 * LineModel editing a line from key codes alone, and ReadConsoleLine and ReadConsoleItem working
 * on a headless screen. Keys are queued on a HeadlessHost before the body runs, so a queue meant
 * to complete a read ends in Enter (13). One table of edits feeds two suites: rows marked
 * on_screen go through the host, the others straight to the model. Screen contents are compared
 * inside the body given to testing::Run, while the host's counters and captured output are
 * compared after it.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/line_model.h"
#include "platform/text_screen.h"
#include "tests/testing.h"

namespace marl {
namespace {

using testing::RowText;

struct ItemCase {
  const char* line;
  // No value means that the line is refused, whereas an empty string is a valid item: blanks alone
  // give "", but a lone comma gives nothing.
  std::optional<std::string> item;
};

TEST(TakeItem, Rules) {
  const ItemCase cases[] = {
      {"mymap", "mymap"},
      {"   mymap   ", "mymap"},
      {"\t\nmymap", "mymap"},
      {"my map", "my map"},
      {"\"my map\"", "my map"},
      {"  \" quoted, kept \"  ", " quoted, kept "},
      {"\"open quote", "open quote"},
      {"MiXeD", "MiXeD"},
      {"", ""},
      {"     ", ""},
      {"\"\"", ""},
      {"a,b", std::nullopt},
      {"mymap,", std::nullopt},
      {",", std::nullopt},
      {"\"a\"b", std::nullopt},
      {"\"a\",b", std::nullopt},
  };
  // Blanks around an unquoted item are dropped and inner ones stay, while quotes keep what is
  // between them. A missing closing quote is accepted. After a closing quote blanks may follow,
  // but text or a comma refuses the line. The brackets in the failure text make blanks at either
  // end visible.
  for (const ItemCase& c : cases) EXPECT_EQ(TakeItem(c.line), c.item) << '[' << c.line << ']';
}

// Keys of the line editor as the headless host takes them.
struct K {
  // Zero marks a key without a character, told by its scan code instead. KeyOf decides on this
  // field alone, so a key with both set counts as a character.
  std::uint8_t ch;
  std::uint8_t scan;
};
constexpr K Ch(char c) {
  return {static_cast<std::uint8_t>(c), 0};
}
constexpr K Sc(std::uint8_t s) {
  return {0, s};
}
// A control letter is its place in the alphabet: 'C' gives 3 and 'R' gives 18. The letter must be
// a capital, since 'r' would give 50, which is the digit 2.
constexpr K Ctrl(char letter) {
  return {static_cast<std::uint8_t>(letter - 'A' + 1), 0};
}

struct EditCase {
  const char* name;
  std::string typed;    // plain characters first
  std::vector<K> keys;  // then these keys
  std::string after;    // then these characters
  std::string line;
  // One beep for each refused key; keys that are merely ignored add none.
  int beeps;
  bool on_screen = false;  // through the screen: its tab stops, the host's beeps
};

// Typing overwrites until Ins or Ctrl-R switches to inserting: two steps left in abc, X gives aXc,
// but after Ins XY gives aXYbc. Right at the end appends a blank, so it beeps at 255 characters,
// as the 256th typed one does. Tab stops are eight columns apart: ab gets 6 blanks, and abcdefgh,
// already at a stop, gets 8. Scan codes 16, 25, 30, 38, 44 and 50 beep, while 15, 26, 29, 39, 43
// and 51 beside them do nothing.
const EditCase kEdits[] = {
    {"plain", "abc", {}, "", "abc", 0},
    {"overwrite_at_start", "abc", {Sc(kScanLeft), Sc(kScanLeft)}, "X", "aXc", 0},
    {"insert_with_ins", "abc", {Sc(kScanLeft), Sc(kScanLeft), Sc(kScanIns)}, "XY", "aXYbc", 0},
    {"insert_with_ctrl_r", "abc", {Sc(kScanHome), Ctrl('R')}, "X", "Xabc", 0},
    {"ins_toggles_back", "abc", {Sc(kScanHome), Sc(kScanIns), Sc(kScanIns)}, "X", "Xbc", 0},
    {"backspace", "abc", {Ch(8)}, "", "ab", 0},
    {"backspace_at_start", "abc", {Sc(kScanHome), Ch(8)}, "", "abc", 0},
    {"del", "abc", {Sc(kScanHome), Sc(kScanDel)}, "", "bc", 0},
    {"del_at_end", "abc", {Sc(kScanDel)}, "", "abc", 0},
    {"right_at_end_adds_blank", "ab", {Sc(kScanRight)}, "c", "ab c", 0},
    {"right_inside_moves", "ab", {Sc(kScanHome), Sc(kScanRight)}, "X", "aX", 0},
    {"home", "abc", {Sc(kScanHome)}, "X", "Xbc", 0},
    {"ctrl_k_home_end", "abc", {Ctrl('K'), Sc(kScanEnd)}, "d", "abcd", 0},
    {"ctrl_n_end", "abc", {Sc(kScanHome), Ctrl('N')}, "d", "abcd", 0},
    {"ctrl_left_word", "one two", {Sc(kScanCtrlLeft)}, "X", "one Xwo", 0},
    {"ctrl_b_two_words", "one two", {Ctrl('B'), Ctrl('B')}, "X", "Xne two", 0},
    {"ctrl_right_word", "one two", {Sc(kScanHome), Sc(kScanCtrlRight)}, "X", "one Xwo", 0},
    {"ctrl_f_to_end", "one two", {Sc(kScanHome), Ctrl('F'), Ctrl('F')}, "!", "one two!", 0},
    {"esc_erases", "abc", {Ch(27)}, "d", "d", 0},
    {"ctrl_u_erases", "abc", {Ctrl('U')}, "", "", 0},
    {"ctrl_end_erases_rest",
     "abcdef",
     {Sc(kScanHome), Sc(kScanRight), Sc(kScanCtrlEnd)},
     "",
     "a",
     0},
    {"ctrl_e_erases_rest",
     "abcdef",
     {Sc(kScanHome), Sc(kScanRight), Sc(kScanRight), Ctrl('E')},
     "",
     "ab",
     0},
    {"tab", "ab", {Ch(9)}, "c", "ab      c", 0, true},
    {"tab_at_eight", "abcdefgh", {Ch(9)}, "i", "abcdefgh        i", 0, true},
    {"up_beeps", "ab", {Sc(kScanUp), Sc(kScanDown), Sc(kScanPgUp)}, "", "ab", 3, true},
    {"ctrl_home_ctrl_pgdn_beep", "ab", {Sc(kScanCtrlHome), Sc(kScanCtrlPgDn)}, "", "ab", 2},
    {"alt_letter_beeps", "ab", {Sc(30)}, "", "ab", 1},
    {"alt_letter_rows_ends_beep", "ab", {Sc(16), Sc(25), Sc(38), Sc(44), Sc(50)}, "", "ab", 5},
    {"scans_beside_letter_rows_ignored",
     "ab",
     {Sc(15), Sc(26), Sc(29), Sc(39), Sc(43), Sc(51)},
     "",
     "ab",
     0},
    // é of été: no character of a DOS name, refused aloud where it was typed.
    {"other_character_beeps",
     "",
     {Sc(kScanOtherCharacter), Ch('t'), Sc(kScanOtherCharacter)},
     "",
     "t",
     2,
     true},
    {"function_keys_ignored", "ab", {Sc(kScanF1), Sc(kScanF10), Sc(kScanF12)}, "", "ab", 0},
    {"other_controls_ignored", "ab", {Ctrl('G'), Ctrl('Z')}, "c", "abc", 0},
    {"limit_255", std::string(256, 'x'), {}, "", std::string(255, 'x'), 1},
    {"right_at_limit_beeps", std::string(255, 'x'), {Sc(kScanRight)}, "", std::string(255, 'x'), 1},
};

void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

// Runs `body` on `host` in graphics mode with the text cursor at the start of the prompt row.
void AtPrompt(HeadlessHost& host, const std::function<void()>& body) {
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    // Starting in column 1, the prompt "? " takes columns 1 and 2 and typed text begins in column
    // 3; the column numbers in the tests below count on this.
    SetTextCursor(25, 1);
    body();
  });
}

// Both suites call this with opposite values, so a row runs in exactly one of them. A row with Tab
// has to be marked on_screen, because LineModelTest stops at that action.
std::vector<EditCase> EditsOn(bool screen) {
  std::vector<EditCase> edits;
  for (const EditCase& c : kEdits)
    if (c.on_screen == screen) edits.push_back(c);
  return edits;
}

class LineModelTest : public ::testing::TestWithParam<EditCase> {};
class LineEditorTest : public ::testing::TestWithParam<EditCase> {};

KeyCode KeyOf(K k) {
  return k.ch != 0 ? KeyCode::Char(k.ch) : KeyCode::Scan(k.scan);
}

// The keys straight on the line, without a screen: what the table makes of each key, and a
// beep for each it refuses.
TEST_P(LineModelTest, Keys) {
  const EditCase& c = GetParam();
  std::vector<KeyCode> keys;
  for (char ch : c.typed) keys.push_back(KeyCode::Char(static_cast<std::uint8_t>(ch)));
  for (const K& k : c.keys) keys.push_back(KeyOf(k));
  for (char ch : c.after) keys.push_back(KeyCode::Char(static_cast<std::uint8_t>(ch)));
  LineModel line;
  int beeps = 0;
  for (const KeyCode& key : keys) {
    const EditAction action = ActionOfKey(key);
    // None of these three actions may reach Apply here; a row that produces one cannot be judged
    // on the line alone. For the remaining actions a false result from Apply is the refusal that
    // the real editor would sound.
    ASSERT_NE(action, EditAction::kFinish);
    ASSERT_NE(action, EditAction::kTab);
    ASSERT_NE(action, EditAction::kBreak);
    if (!line.Apply(action, static_cast<char>(key.code))) ++beeps;
  }
  // Enter gets a check of its own, since the loop above forbids it in a row.
  EXPECT_EQ(ActionOfKey(KeyCode::Char(13)), EditAction::kFinish);
  EXPECT_EQ(line.text(), c.line);
  EXPECT_EQ(beeps, c.beeps);
}

TEST_P(LineEditorTest, Keys) {
  const EditCase& c = GetParam();
  HeadlessHost host;
  host.Text(c.typed);
  for (const K& k : c.keys) host.Key(k.ch, k.scan);
  host.Text(c.after).Key(13);
  std::string line;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    line = ReadConsoleLine();
  });
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(host.beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineModelTest, ::testing::ValuesIn(EditsOn(false)),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Keys, LineEditorTest, ::testing::ValuesIn(EditsOn(true)),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ReadConsoleItem, EchoesAfterThePromptAndWritesNoNewLine) {
  HeadlessHost host;
  host.Text("mymap").Key(13);
  std::string item;
  AtPrompt(host, [&] {
    item = ReadConsoleItem("");
    EXPECT_EQ(RowText(0, 25), "? mymap");
    // The prompt and five letters fill columns 1 to 7, so the cursor rests in column 8. That it is
    // still on row 25 shows that Enter wrote no new line.
    EXPECT_EQ(TextRow(), 25);
    EXPECT_EQ(TextColumn(), 8);
  });
  EXPECT_EQ(item, "mymap");
}

TEST(ReadConsoleItem, TabGoesToTheNextTabStopOfTheScreen) {
  HeadlessHost host;
  host.Text("ab").Key(9).Text("c").Key(9).Key(9).Text("d").Key(13);
  std::string item;
  AtPrompt(host, [&] { item = ReadConsoleItem(""); });
  // "? ab" ends at column 4: blanks to column 9, then from 10 to 17 and on to 25.
  EXPECT_EQ(item, "ab    c" + std::string(7 + 8, ' ') + "d");
}

TEST(ReadConsoleItem, TheCursorCellIsUnderlinedWhileEditing) {
  HeadlessHost host;
  host.Text("ab").Scan(kScanLeft).Key(13);
  std::vector<std::vector<int>> underlined;  // at each key: the columns of row 25 underlined
  host.before_key = [&] {
    std::vector<int> columns;
    for (int column = 1; column <= 10; ++column)
      if (testing::Pixel(0, (column - 1) * 8 + 2, 199) == 15) columns.push_back(column);
    underlined.push_back(columns);
  };
  AtPrompt(host, [&] {
    ReadConsoleItem("");
    EXPECT_EQ(RowText(0, 25), "? ab");
    for (int x = 0; x < 80; ++x) EXPECT_EQ(testing::Pixel(0, x, 199), 0) << x;  // gone again
  });
  // One entry before each of the four keys: column 3 behind the prompt, 4 after a, 5 after b, and
  // 4 again after Left, when Enter is next.
  const std::vector<std::vector<int>> expected = {{3}, {4}, {5}, {4}};
  EXPECT_EQ(underlined, expected);
}

TEST(ReadConsoleItem, ErasedCharactersLeaveBlankCells) {
  HeadlessHost host;
  // Esc erases six characters and xy covers only two of their cells, so a cell not blanked would
  // show behind the new text.
  host.Text("abcdef").Key(27).Text("xy").Key(13);
  AtPrompt(host, [&] {
    ReadConsoleItem("");
    EXPECT_EQ(RowText(0, 25), "? xy");
  });
}

TEST(ReadConsoleItem, RedoFromStartAsksAgain) {
  HeadlessHost host;
  host.Text("a,b").Key(13).Text("c").Key(13);
  std::string item;
  AtPrompt(host, [&] {
    item = ReadConsoleItem("");
    // The refused line stays on row 25 while the message and the second prompt stand on rows 23
    // and 24. The item returned comes from the second line alone.
    EXPECT_EQ(RowText(0, 25), "? a,b");
    EXPECT_EQ(RowText(0, 23), "Redo from start");
    EXPECT_EQ(RowText(0, 24), "? c");
  });
  EXPECT_EQ(item, "c");
}

TEST(ReadConsoleItem, LongLineWrapsOntoTheScrollingRows) {
  HeadlessHost host;
  host.Text(std::string(45, 'n')).Key(13);
  std::string item;
  AtPrompt(host, [&] {
    item = ReadConsoleItem("");
    // A row holds 40 characters. The prompt takes 2 of them, so 38 of the 45 letters fit and the
    // other 7 continue on row 24, above the prompt row.
    EXPECT_EQ(RowText(0, 25), "? " + std::string(38, 'n'));
    EXPECT_EQ(RowText(0, 24), std::string(7, 'n'));
  });
  EXPECT_EQ(item, std::string(45, 'n'));
}

struct BreakCase {
  const char* name;
  K key;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

class BreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakTest, EndsTheProgramWithBreak) {
  HeadlessHost host;
  // With output redirected, the break message ends up in stdout_text, where it can be compared.
  host.stdout_redirected = true;
  // The keys behind the break would complete a line if the break were ignored; the read would then
  // return and set the flag below.
  host.Text("ab").Key(GetParam().key.ch, GetParam().key.scan).Text("never").Key(13);
  bool returned = false;
  const int status = testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    ReadConsoleItem("");
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.stdout_text, "*Break*");
  EXPECT_EQ(host.display_restored, 1);
}

INSTANTIATE_TEST_SUITE_P(Break, BreakTest,
                         ::testing::Values(BreakCase{"ctrl_c", Ctrl('C')},
                                           BreakCase{"ctrl_break", Sc(kScanBreak)}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ReadConsoleItem, ReadsRedirectedStandardInput) {
  HeadlessHost host;
  host.stdin_redirected = true;
  // The newline byte ends the line in place of Enter, and the blanks on both sides of the name are
  // dropped as for typed input.
  for (char c : std::string("  name \n")) host.stdin_bytes.push_back(static_cast<std::uint8_t>(c));
  std::string item;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    item = ReadConsoleItem("");
  });
  EXPECT_EQ(item, "name");
}

}  // namespace
}  // namespace marl
