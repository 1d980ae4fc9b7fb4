// The display's modes: leaving the start-up display, the mode's checks, a new mode's blank
// screen, and the display put back at the end.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/display_pages.h"
#include "platform/errors.h"
#include "platform/line_drawing.h"
#include "platform/text_screen.h"
#include "tests/testing.h"

namespace marl {
namespace {

// Pages are numbered from 0, so 2 is the first one too many. The check has to come before the host
// is asked for a display, or a refused call would still have opened one.
TEST(Display, PageBeyondTheLastIsIllegal) {
  HeadlessHost host;
  const int status = testing::Run(host, [] { SetScreen(ScreenMode::kGraphics, kLeftOut, 2, 0); });
  EXPECT_EQ(status, kIllegalFunctionCall);
  EXPECT_NE(host.stdout_text.find("Illegal function call"), std::string::npos);
  EXPECT_EQ(host.display_opened, 0);  // the screen was left as it was
}

// A host without a display ends in the same error as a bad page number.
TEST(Display, NoDisplayForTheGraphicsModeIsIllegal) {
  HeadlessHost host;
  host.display_available = false;
  EXPECT_EQ(testing::Run(host, [] { SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0); }),
            kIllegalFunctionCall);
}

// Page 1 is good in graphics but not in text, whether it is drawn on or shown, and the start-up
// mode cannot be asked for at all.
TEST(Display, TextModeHasOnePage) {
  struct ModeCase {
    ScreenMode mode;
    int draw_page, display_page;
    bool allowed;
  };
  const ModeCase cases[] = {
      {ScreenMode::kText, 0, 0, true},     {ScreenMode::kText, 1, 0, false},
      {ScreenMode::kText, 0, 1, false},    {ScreenMode::kStart, 0, 0, false},
      {ScreenMode::kGraphics, 1, 1, true}, {ScreenMode::kGraphics, 0, -2, false}};
  for (const ModeCase& c : cases) {
    // A new host for each row, so that a mode set by one row cannot affect the next.
    HeadlessHost host;
    const int status =
        testing::Run(host, [&] { SetScreen(c.mode, kLeftOut, c.draw_page, c.display_page); });
    EXPECT_EQ(status, c.allowed ? 0 : kIllegalFunctionCall)
        << static_cast<int>(c.mode) << ": " << c.draw_page << ", " << c.display_page;
  }
}

// Selects the same mode twice, first in graphics and then in text, and after that changes mode
// both ways.
TEST(Display, ANewModeStartsBlankAndTheSameModeKeepsItsScreen) {
  HeadlessHost host;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 1, 0);
    FillBox(0, 0, 9, 9, 5);
    // The box was drawn on page 1, so this copy is what puts colour 5 on page 0 for the check
    // below.
    CopyPage(1, 0);
    SetTextCursor(3, 3);
    WriteText("kept", false);
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 1);
    EXPECT_EQ(testing::Pixel(0, 5, 5), 5);
    EXPECT_EQ(testing::RowText(1, 3), "  kept");
    // Four letters written from column 3 leave the cursor at 7, and re-selecting the mode must not
    // move it.
    EXPECT_EQ(TextColumn(), 7);
    SetScreen(ScreenMode::kText, 0, 0);
    SetTextWidth(80);
    WriteText("text", true);
    SetScreen(ScreenMode::kText, 0, 0);
    EXPECT_EQ(TextColumns(), 80);
    EXPECT_EQ(TextScreenContents(), "text");
    // Each change of mode: black pages, 40 blank columns, the cursor at the top left.
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    for (int page = 0; page < kPageCount; ++page) {
      const auto pixels = PagePixels(page);
      EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](auto p) { return p == 0; }));
    }
    EXPECT_EQ(TextRow(), 1);
    EXPECT_EQ(TextColumn(), 1);
    WriteText("graphics", false);
    SetScreen(ScreenMode::kText, 0, 0);
    EXPECT_EQ(TextColumns(), 40);
    EXPECT_EQ(TextScreenContents(), "");
  });
  // The mode changes share one opened display.
  EXPECT_EQ(host.display_opened, 1);
}

// Restoring works at most once for each time the start-up display was left.
TEST(Display, TheStartDisplayIsPutBackOnce) {
  HeadlessHost host;
  testing::Run(host, [&] {
    RestoreDisplay();  // never left: nothing to put back
    EXPECT_EQ(host.display_restored, 0);
    FlushDisplay();
    EXPECT_EQ(host.frames, 0);
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    EXPECT_TRUE(DisplayChanged());
    // Left unflushed on purpose, so that a frame is still waiting when the display is put back.
    FillBox(0, 0, 5, 5, 4);
    RestoreDisplay();
    EXPECT_EQ(host.display_restored, 1);
    EXPECT_FALSE(DisplayChanged());
    EXPECT_EQ(CurrentMode(), ScreenMode::kStart);
    // What was drawn before is not handed over after.
    FlushDisplay();
    EXPECT_EQ(host.frames, 0);
    RestoreDisplay();
    EXPECT_EQ(host.display_restored, 1);
  });
}

}  // namespace
}  // namespace marl
