// The text screen: the cursor, texts in both modes, scrolling, and console output.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/display_pages.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/line_drawing.h"
#include "tests/testing.h"

namespace marl {
namespace {

using testing::Pixel;
using testing::RowText;
using testing::RunInGraphics;

struct CursorCase {
  int row, column;
  bool allowed;
};

TEST(TextScreen, TextCursorLimits) {
  const CursorCase cases[] = {{1, 1, true},   {25, 1, true}, {25, 40, true}, {0, 1, false},
                              {26, 1, false}, {1, 0, false}, {1, 41, false}, {-1, -1, false}};
  for (const CursorCase& c : cases) {
    // An error raised in the body ends the run and becomes its exit status, so the status tells
    // whether the position was accepted.
    EXPECT_EQ(RunInGraphics([&] { SetTextCursor(c.row, c.column); }),
              c.allowed ? 0 : kIllegalFunctionCall)
        << c.row << "," << c.column;
  }
}

TEST(TextScreen, TextDrawsInWhiteCellsAndWrapsWholeTexts) {
  RunInGraphics([] {
    SetTextCursor(3, 1);
    WriteText("Hi!", false);
    EXPECT_EQ(RowText(0, 3), "Hi!");
    EXPECT_EQ(TextColumn(), 4);
    // A text that does not fit in the rest of the row starts on the next row.
    SetTextCursor(5, 35);
    // Columns 35 to 40 leave six cells for ten characters, so the whole text moves down and row 5
    // stays blank.
    WriteText("0123456789", false);
    EXPECT_EQ(RowText(0, 5), "");
    EXPECT_EQ(RowText(0, 6), "0123456789");
    // Longer than a row: continues at column 1 of the next.
    SetTextCursor(8, 1);
    // The 43 characters fill row 8 and put three on row 9; the new line then leaves the cursor at
    // the start of row 10.
    WriteText(std::string(40, 'a') + "bcd", true);
    EXPECT_EQ(RowText(0, 8), std::string(40, 'a'));
    EXPECT_EQ(RowText(0, 9), "bcd");
    EXPECT_EQ(TextRow(), 10);
    EXPECT_EQ(TextColumn(), 1);
    std::set<int> colours;
    // Pixel rows 56 to 63 are text row 8, as (8 - 1) * 8 is 56. The set must hold both colours and
    // no third one.
    for (int y = 56; y < 64; ++y)
      for (int x = 0; x < 320; ++x) colours.insert(Pixel(0, x, y));
    EXPECT_EQ(colours, (std::set<int>{0, 15}));
  });
}

TEST(TextScreen, NewLineFromTheLastRowsScrollsRowsOneToTwentyFour) {
  RunInGraphics([] {
    SetTextCursor(1, 1);
    WriteText("top", false);
    SetTextCursor(2, 1);
    WriteText("second", false);
    SetTextCursor(25, 1);
    WriteText("bottom", false);
    SetTextCursor(24, 1);
    // The new line from row 24 moves rows 1 to 24 up by one: "top" is lost, "second" reaches row 1
    // and "last" row 23. Row 25 takes no part.
    WriteText("last", true);
    EXPECT_EQ(RowText(0, 1), "second");
    EXPECT_EQ(RowText(0, 23), "last");
    EXPECT_EQ(RowText(0, 24), "");
    EXPECT_EQ(RowText(0, 25), "bottom");
    EXPECT_EQ(TextRow(), 24);
    // From row 25 a new line also goes to row 24, and row 25 stays.
    SetTextCursor(25, 8);
    // "bottom" ends in column 6, so writing at column 8 leaves one blank between. The second
    // scroll takes "last" from row 23 to row 22.
    WriteText("!", true);
    EXPECT_EQ(RowText(0, 25), "bottom !");
    EXPECT_EQ(RowText(0, 22), "last");
    EXPECT_EQ(TextRow(), 24);
    EXPECT_EQ(TextColumn(), 1);
  });
}

TEST(TextScreen, EightyColumnTextMode) {
  HeadlessHost host;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kText, 0, 0);
    EXPECT_EQ(TextColumns(), 40);
    SetTextWidth(80);
    WriteText(std::string(60, 'x'), true);
    // The host's last frame is examined next, so the text just written has to be presented first.
    FlushDisplay();
    EXPECT_EQ(host.last_frame.width, 640);
    EXPECT_EQ(TextScreenContents(), std::string(60, 'x'));
  });
}

TEST(TextScreen, WidthIsFortyOrEightyColumnsOfTheTextMode) {
  struct WidthCase {
    ScreenMode mode;
    int columns;
    bool allowed;
  };
  const WidthCase cases[] = {
      {ScreenMode::kText, 40, true},      {ScreenMode::kText, 80, true},
      {ScreenMode::kText, 60, false},     {ScreenMode::kText, 0, false},
      {ScreenMode::kGraphics, 40, false}, {ScreenMode::kGraphics, 80, false}};
  for (const WidthCase& c : cases) {
    HeadlessHost host;
    // Set only if SetTextWidth returns. A refused width ends the body before the assignment, so 0
    // here shows that the error stopped the program.
    int columns = 0;
    const int status = testing::Run(host, [&] {
      SetScreen(c.mode, 0, 0);
      SetTextWidth(c.columns);
      columns = TextColumns();
    });
    EXPECT_EQ(status, c.allowed ? 0 : kIllegalFunctionCall) << c.columns;
    EXPECT_EQ(columns, c.allowed ? c.columns : 0) << c.columns;
  }
}

TEST(TextScreen, ClearScreenEmptiesTheTextAndTakesTheCursorHome) {
  HeadlessHost host;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kText, 0, 0);
    SetTextCursor(12, 5);
    WriteText("words", true);
    // Eleven line ends stand for the empty rows 1 to 11, and four blanks for the columns before
    // column 5. The empty rows below add nothing.
    ASSERT_EQ(TextScreenContents(), std::string(11, '\n') + "    words");
    ClearScreen();
    EXPECT_EQ(TextScreenContents(), "");
    EXPECT_EQ(TextRow(), 1);
    EXPECT_EQ(TextColumn(), 1);
  });
}

TEST(TextScreen, ASavedDrawingGivesBackThePictureAndTheCursor) {
  RunInGraphics([] {
    // A background other than black makes the restore bring back more than the text cells.
    FillBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, 3);
    SetTextCursor(7, 4);
    WriteText("before", false);
    const auto page = PagePixels(0);
    // A separate copy, taken before the screen is cleared, to hold against the page after the
    // restore.
    const std::vector<std::uint8_t> before(page.begin(), page.end());
    const DrawingSnapshot snapshot = SaveDrawing();
    ClearScreen();
    SetTextCursor(20, 1);
    WriteText("over it", true);
    RestoreDrawing(snapshot);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), page.begin()));
    EXPECT_EQ(TextRow(), 7);
    // "before" has six letters, so the cursor had gone from column 4 to column 10 when the drawing
    // was saved.
    EXPECT_EQ(TextColumn(), 10);
  });
}

// Console output written at once, against the same bytes written one at a time.
struct ConsoleCase {
  // Also becomes the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  int text_columns;  // 0: graphics
  int row, column;   // the cursor before the output
  std::string bytes;
};

void PrintTo(const ConsoleCase& c, std::ostream* os) {
  *os << c.name;
}

// The number at the end makes each line different, so a scroll that is one row off cannot go
// unnoticed. Lines(2, "x") gives "x0" and "x1", each ended by a carriage return and a line feed.
std::string Lines(int count, std::string_view line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(line) + std::to_string(i) + "\r\n";
  return text;
}

class ConsoleOutputTest : public ::testing::TestWithParam<ConsoleCase> {};

struct ScreenAfter {
  std::vector<std::uint8_t> page;
  std::string text;
  int row = 0, column = 0, beeps = 0;
};

// Each call builds the same starting screen on a new host, so two results for one case differ only
// through the way the bytes were sent.
ScreenAfter Write(const ConsoleCase& c, bool at_once) {
  HeadlessHost host;
  ScreenAfter after;
  testing::Run(host, [&] {
    if (c.text_columns) {
      SetScreen(ScreenMode::kText, 0, 0);
      SetTextWidth(c.text_columns);
    } else {
      SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
      FillBox(0, 0, 319, 199, 4);  // the picture under the text
    }
    // Labels on all 25 rows show how far the old contents have scrolled. They are written without
    // a new line, so the preparation itself scrolls nothing.
    for (int row = 1; row <= 25; ++row) {
      SetTextCursor(row, 3);
      WriteText("old" + std::to_string(row), false);
    }
    SetTextCursor(c.row, c.column);
    if (at_once) {
      WriteConsole(c.bytes);
    } else {
      // The view needs its length given, because a single char has no terminator behind it.
      for (char b : c.bytes) WriteConsole(std::string_view(&b, 1));
    }
    const auto page = PagePixels(0);
    after.page.assign(page.begin(), page.end());
    after.text = TextScreenContents();
    after.row = TextRow();
    after.column = TextColumn();
  });
  after.beeps = host.beeps;
  return after;
}

TEST_P(ConsoleOutputTest, EndsAsIfEveryByteWereWritten) {
  const ConsoleCase& c = GetParam();
  const ScreenAfter each = Write(c, false);
  const ScreenAfter once = Write(c, true);
  EXPECT_EQ(once.page, each.page);
  EXPECT_EQ(once.text, each.text);
  EXPECT_EQ(once.row, each.row);
  EXPECT_EQ(once.column, each.column);
  // Only whether it beeped is compared; the number of beeps may differ between the two ways.
  EXPECT_EQ(once.beeps > 0, each.beeps > 0);
}

// The cases vary where the output starts and how much there is: 23 and 25 lines lie close to the
// screen's 25 rows, while hundreds of lines push all the old contents off. Long lines wrap in
// graphics and in 80 columns, and control characters are mixed with text.
INSTANTIATE_TEST_SUITE_P(
    Console, ConsoleOutputTest,
    ::testing::Values(ConsoleCase{"FromThePromptRow", 0, 25, 12, Lines(500, "line of output ")},
                      ConsoleCase{"FromTheTop", 0, 1, 1, Lines(300, "x")},
                      ConsoleCase{"JustAScreenful", 0, 25, 1, Lines(25, "row ")},
                      ConsoleCase{"JustUnderAScreenful", 0, 3, 5, Lines(23, "row ")},
                      ConsoleCase{"LongLinesWrap", 0, 25, 30, Lines(200, std::string(97, 'w'))},
                      ConsoleCase{"LineFeedsKeepTheColumn", 0, 10, 7,
                                  [] {
                                    std::string s;
                                    // The runs have 0 to 44 letters, so some are longer than a
                                    // 40-column row. A line feed without a carriage return,
                                    // followed by two backspaces, lets the column drift from one
                                    // round to the next.
                                    for (int i = 0; i < 400; ++i)
                                      s += std::string(static_cast<std::size_t>(i % 45), 'c') +
                                           "\n\b\b";
                                    return s;
                                  }()},
                      ConsoleCase{"BellsAndBackspaces", 0, 24, 40,
                                  Lines(100, "\a\b\bdone\b") + "tail"},
                      ConsoleCase{"TextForty", 40, 25, 1, Lines(300, "text ")},
                      ConsoleCase{"TextEighty", 80, 20, 70, Lines(90, std::string(150, 'e'))}),
    [](const ::testing::TestParamInfo<ConsoleCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace marl
