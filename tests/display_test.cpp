#include "platform/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/hosts/desktop/argb_frame.h"
#include "tests/testing.h"

namespace marl {
namespace {

using testing::CellChar;
using testing::Pixel;
using testing::RowText;
using Points = std::set<std::pair<int, int>>;

// Every pixel of page 0 set to `colour`.
Points PixelsOf(int colour) {
  Points points;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (Pixel(0, x, y) == colour) points.insert({x, y});
  return points;
}

void InGraphics(const std::function<void()>& body) {
  HeadlessHost host;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    body();
  });
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  Points expected;
};

Points Row(int y, int from, int to) {
  Points points;
  for (int x = from; x <= to; ++x) points.insert({x, y});
  return points;
}

Points Column(int x, int from, int to) {
  Points points;
  for (int y = from; y <= to; ++y) points.insert({x, y});
  return points;
}

const LineCase kLines[] = {
    {"flat", 10, 5, 14, 5, Row(5, 10, 14)},
    {"flat_reversed", 14, 5, 10, 5, Row(5, 10, 14)},
    {"vertical", 3, 6, 3, 2, Column(3, 2, 6)},
    {"diagonal_45", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"diagonal_45_up", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    {"single_point", 7, 7, 7, 7, {{7, 7}}},
    // floor(j/4 + 3/4): the step comes after the first pixel.
    {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    {"shallow_rising", 4, 3, 0, 4, {{0, 4}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
    {"shallow_long",
     0,
     10,
     8,
     12,
     {{0, 10}, {1, 11}, {2, 11}, {3, 11}, {4, 11}, {5, 12}, {6, 12}, {7, 12}, {8, 12}}},
    // Steep lines run from their top end, one pixel a row.
    {"steep", 0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
    {"steep_leaning_left", 0, 3, 1, 0, {{1, 0}, {0, 1}, {0, 2}, {0, 3}}},
    // Neighbouring columns, as every terrain segment joins them.
    {"neighbours_level", 10, 10, 11, 10, {{10, 10}, {11, 10}}},
    {"neighbours_rising",
     20,
     30,
     21,
     25,
     {{21, 25}, {21, 26}, {20, 27}, {20, 28}, {20, 29}, {20, 30}}},
    {"neighbours_falling",
     40,
     50,
     41,
     59,
     {{40, 50},
      {40, 51},
      {40, 52},
      {41, 53},
      {41, 54},
      {41, 55},
      {41, 56},
      {41, 57},
      {41, 58},
      {41, 59}}},
    {"long_steep",
     0,
     0,
     3,
     9,
     {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 7}, {3, 8}, {3, 9}}},
    {"clipped_left", -10, 5, 5, 5, Row(5, 0, 5)},
    {"clipped_left_sloped", -4, 0, 4, 8, {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 8}}},
    // The crossing at y = 1/2 rounds away from zero.
    {"clipped_left_half", -1, 0, 1, 1, {{0, 1}, {1, 1}}},
    // The crossing at x = 28 1/2 lies half a column short of the end that moves: it rounds
    // to 29, away from zero, not toward the moved end.
    {"clipped_top_half_back", 28, 1, 29, -1, {{28, 1}, {29, 0}}},
    {"clipped_left_half_back", -1, 5, 1, 4, {{0, 5}, {1, 4}}},
    {"clipped_right", 315, 10, 330, 10, Row(10, 315, 319)},
    {"clipped_top", 5, -5, 5, 3, Column(5, 0, 3)},
    {"clipped_bottom", 5, 195, 5, 250, Column(5, 195, 199)},
    {"clipped_both_ends", -10, 100, 330, 100, Row(100, 0, 319)},
    {"off_left", -10, -10, -1, -20, {}},
    {"off_right", 400, 5, 500, 100, {}},
    {"off_top", 0, -1, 319, -30000, {}},
    {"off_bottom", -32768, 200, 32767, 32767, {}},
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, SetsExactlyTheRulePixels) {
  const LineCase& c = GetParam();
  InGraphics([&] {
    DrawLine(c.x1, c.y1, c.x2, c.y2, 15);
    EXPECT_EQ(PixelsOf(15), c.expected);
  });
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTest, ::testing::ValuesIn(kLines),
                         [](const auto& p) { return std::string(p.param.name); });

// The rule as written, with one division a pixel, for lines on the screen.
Points RulePixels(int x1, int y1, int x2, int y2) {
  Points points;
  const bool steep = std::abs(y2 - y1) >= std::abs(x2 - x1);
  if (steep ? y1 > y2 : x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  const int major = steep ? y2 - y1 : x2 - x1;
  const int minor = steep ? x2 - x1 : y2 - y1;
  for (int j = 0; j <= major; ++j) {
    // floor(j * |minor| / major + 3/4), toward the other end
    const int off = major == 0 ? 0 : (4 * j * std::abs(minor) + 3 * major) / (4 * major);
    const int across = minor < 0 ? -off : off;
    points.insert(steep ? std::pair{x1 + across, y1 + j} : std::pair{x1 + j, y1 + across});
  }
  return points;
}

TEST(Display, LinesOnTheScreenFollowTheRule) {
  InGraphics([] {
    std::mt19937 random(1234);
    for (int n = 0; n < 600; ++n) {
      // Mostly short lines, as the view draws them, and some long ones.
      const int reach = n % 4 == 0 ? 320 : 6;
      auto coordinate = [&](int base, int limit) {
        const int v =
            base + static_cast<int>(random() % static_cast<unsigned>(2 * reach + 1)) - reach;
        return std::clamp(v, 0, limit - 1);
      };
      const int x1 = static_cast<int>(random() % 320), y1 = static_cast<int>(random() % 200);
      const int x2 = coordinate(x1, 320), y2 = coordinate(y1, 200);
      ClearScreen();
      DrawLine(x1, y1, x2, y2, 15);
      // The pixels inside the line's box, and nothing lit outside it.
      const Points rule = RulePixels(x1, y1, x2, y2);
      Points drawn;
      for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
          if (Pixel(0, x, y) == 15) drawn.insert({x, y});
      const auto page = PagePixels(0);
      ASSERT_EQ(drawn, rule) << x1 << "," << y1 << " " << x2 << "," << y2;
      ASSERT_EQ(static_cast<std::size_t>(std::count(page.begin(), page.end(), 15)), rule.size())
          << x1 << "," << y1 << " " << x2 << "," << y2;
    }
  });
}

TEST(Display, LineReplacesPixelsAndBoxIncludesCorners) {
  InGraphics([] {
    FillBox(12, 8, 10, 6, 4);  // corners in either order
    EXPECT_EQ(PixelsOf(4).size(), 9u);
    EXPECT_EQ(Pixel(0, 10, 6), 4);
    EXPECT_EQ(Pixel(0, 12, 8), 4);
    DrawLine(10, 7, 12, 7, 0);
    EXPECT_EQ(PixelsOf(4).size(), 6u);
    FillBox(-100, 190, 1000, 1000, 2);
    EXPECT_EQ(PixelsOf(2).size(), 320u * 10u);
  });
}

TEST(Display, PagesDrawAndShowSeparately) {
  HeadlessHost host;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    SetScreen(ScreenMode::kGraphics, kLeftOut, 1, 0);
    DrawLine(0, 0, 319, 0, 15);
    EXPECT_EQ(Pixel(0, 5, 0), 0);
    EXPECT_EQ(Pixel(1, 5, 0), 15);
    // Re-selecting pages clears nothing.
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    EXPECT_EQ(Pixel(1, 5, 0), 15);
    CopyPage(1, 0);
    EXPECT_EQ(Pixel(0, 5, 0), 15);
    FlushDisplay();
    ASSERT_EQ(host.last_frame.width, 320);
    EXPECT_EQ(host.last_pixels[5], 15);
    ClearScreen();
    EXPECT_EQ(Pixel(0, 5, 0), 0);
    EXPECT_EQ(Pixel(1, 5, 0), 15);
  });
}

TEST(Display, PageBeyondTheLastIsIllegal) {
  HeadlessHost host;
  const int status = testing::Run(host, [] { SetScreen(ScreenMode::kGraphics, kLeftOut, 2, 0); });
  EXPECT_EQ(status, kIllegalFunctionCall);
  EXPECT_NE(host.stdout_text.find("Illegal function call"), std::string::npos);
  EXPECT_EQ(host.display_opened, 0);  // the screen was left as it was
}

TEST(Display, NoDisplayForTheGraphicsModeIsIllegal) {
  HeadlessHost host;
  host.display_available = false;
  EXPECT_EQ(testing::Run(host, [] { SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0); }),
            kIllegalFunctionCall);
}

struct CursorCase {
  int row, column;
  bool allowed;
};

TEST(Display, TextCursorLimits) {
  const CursorCase cases[] = {{1, 1, true},   {25, 1, true}, {25, 40, true}, {0, 1, false},
                              {26, 1, false}, {1, 0, false}, {1, 41, false}, {-1, -1, false}};
  for (const CursorCase& c : cases) {
    HeadlessHost host;
    const int status = testing::Run(host, [&] {
      SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
      SetTextCursor(c.row, c.column);
    });
    EXPECT_EQ(status, c.allowed ? 0 : kIllegalFunctionCall) << c.row << "," << c.column;
  }
}

TEST(Display, TextDrawsInWhiteCellsAndWrapsWholeTexts) {
  InGraphics([] {
    SetTextCursor(3, 1);
    WriteText("Hi!", false);
    EXPECT_EQ(RowText(0, 3), "Hi!");
    EXPECT_EQ(TextColumn(), 4);
    // A text that does not fit in the rest of the row starts on the next row.
    SetTextCursor(5, 35);
    WriteText("0123456789", false);
    EXPECT_EQ(RowText(0, 5), "");
    EXPECT_EQ(RowText(0, 6), "0123456789");
    // Longer than a row: continues at column 1 of the next.
    SetTextCursor(8, 1);
    WriteText(std::string(40, 'a') + "bcd", true);
    EXPECT_EQ(RowText(0, 8), std::string(40, 'a'));
    EXPECT_EQ(RowText(0, 9), "bcd");
    EXPECT_EQ(TextRow(), 10);
    EXPECT_EQ(TextColumn(), 1);
    std::set<int> colours;
    for (int y = 56; y < 64; ++y)
      for (int x = 0; x < 320; ++x) colours.insert(Pixel(0, x, y));
    EXPECT_EQ(colours, (std::set<int>{0, 15}));
  });
}

TEST(Display, NewLineFromTheLastRowsScrollsRowsOneToTwentyFour) {
  InGraphics([] {
    SetTextCursor(1, 1);
    WriteText("top", false);
    SetTextCursor(2, 1);
    WriteText("second", false);
    SetTextCursor(25, 1);
    WriteText("bottom", false);
    SetTextCursor(24, 1);
    WriteText("last", true);
    EXPECT_EQ(RowText(0, 1), "second");
    EXPECT_EQ(RowText(0, 23), "last");
    EXPECT_EQ(RowText(0, 24), "");
    EXPECT_EQ(RowText(0, 25), "bottom");
    EXPECT_EQ(TextRow(), 24);
    // From row 25 a new line also goes to row 24, and row 25 stays.
    SetTextCursor(25, 8);
    WriteText("!", true);
    EXPECT_EQ(RowText(0, 25), "bottom !");
    EXPECT_EQ(RowText(0, 22), "last");
    EXPECT_EQ(TextRow(), 24);
    EXPECT_EQ(TextColumn(), 1);
  });
}

TEST(Display, EightyColumnTextMode) {
  HeadlessHost host;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kText, 0, 0);
    EXPECT_EQ(TextColumns(), 40);
    SetTextWidth(80);
    WriteText(std::string(60, 'x'), true);
    FlushDisplay();
    EXPECT_EQ(host.last_frame.width, 640);
    EXPECT_EQ(TextScreenContents(), std::string(60, 'x'));
  });
}

}  // namespace
}  // namespace marl

namespace marl {
namespace {

TEST(ConvertFrame, EveryIndexGivesItsEgaColour) {
  std::vector<std::uint8_t> pixels(1000);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 16) % 16);
  std::vector<std::uint32_t> out(pixels.size());
  ConvertFrame({320, 3, pixels}, out);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    ASSERT_EQ(out[i], 0xFF000000u | kEgaPalette[pixels[i]]) << i;
  EXPECT_EQ(kEgaPalette[13], 0xFF55FFu);
  EXPECT_EQ(kEgaPalette[15], 0xFFFFFFu);
  EXPECT_EQ(kEgaPalette[6], 0xAA5500u);
}

}  // namespace
}  // namespace marl

namespace marl {
namespace {

TEST(FrameConverter, ConvertsOnlyTheRowsThatChanged) {
  std::vector<std::uint8_t> pixels(320 * 200, 0);
  FrameConverter converter;
  auto rows = converter.Update({320, 200, pixels});
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.last, 199);
  EXPECT_TRUE(converter.Update({320, 200, pixels}).empty());
  pixels[3 * 320 + 10] = 13;
  pixels[7 * 320 + 319] = 15;
  rows = converter.Update({320, 200, pixels});
  EXPECT_EQ(rows.first, 3);
  EXPECT_EQ(rows.last, 7);
  std::vector<std::uint32_t> whole(pixels.size());
  ConvertFrame({320, 200, pixels}, whole);
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), converter.Pixels().begin()));
  // Another size starts afresh.
  std::vector<std::uint8_t> text(640 * 200, 7);
  rows = converter.Update({640, 200, text});
  EXPECT_EQ(rows.last - rows.first, 199);
  EXPECT_EQ(converter.Pixels()[640 * 200 - 1], 0xFFAAAAAAu);
}

}  // namespace
}  // namespace marl

namespace marl {
namespace {

// Console output written at once, against the same bytes written one at a time.
struct ConsoleCase {
  const char* name;
  int text_columns;  // 0: graphics
  int row, column;   // the cursor before the output
  std::string bytes;
};

void PrintTo(const ConsoleCase& c, std::ostream* os) {
  *os << c.name;
}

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
    for (int row = 1; row <= 25; ++row) {
      SetTextCursor(row, 3);
      WriteText("old" + std::to_string(row), false);
    }
    SetTextCursor(c.row, c.column);
    if (at_once) {
      WriteConsole(c.bytes);
    } else {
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
  EXPECT_EQ(once.beeps > 0, each.beeps > 0);
}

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
