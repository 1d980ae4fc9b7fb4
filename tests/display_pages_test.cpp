// The graphics pages: drawn and shown apart, copied, and handed to the host when on view.
#include "platform/display_pages.h"

#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/errors.h"
#include "platform/frame.h"
#include "platform/line_drawing.h"
#include "platform/text_screen.h"
#include "tests/testing.h"

namespace marl {
namespace {

using testing::Pixel;

TEST(DisplayPages, PagesDrawAndShowSeparately) {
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
    ASSERT_EQ(host.last_frame.width, kScreenWidth);
    EXPECT_EQ(host.last_pixels[5], 15);
    ClearScreen();
    EXPECT_EQ(Pixel(0, 5, 0), 0);
    EXPECT_EQ(Pixel(1, 5, 0), 15);
  });
}

TEST(DisplayPages, CopyOfAPageThatIsNotThereIsIllegal) {
  struct CopyCase {
    int source, destination;
    bool allowed;
  };
  const CopyCase cases[] = {{0, 1, true},   {1, 0, true},  {1, 1, true}, {-1, 0, false},
                            {0, -1, false}, {2, 0, false}, {0, 2, false}};
  for (const CopyCase& c : cases) {
    EXPECT_EQ(testing::RunInGraphics([&] { CopyPage(c.source, c.destination); }),
              c.allowed ? 0 : kIllegalFunctionCall)
        << c.source << " to " << c.destination;
  }
}

TEST(DisplayPages, OnlyWhatChangesThePageOnViewIsHandedOver) {
  HeadlessHost host;
  testing::Run(host, [&] {
    SetScreen(ScreenMode::kGraphics, kLeftOut, 1, 0);
    FlushDisplay();
    const int shown = host.frames;
    // Drawing on the page out of view, and copying onto it, hand nothing over.
    FillBox(0, 0, 50, 50, 9);
    CopyPage(0, 1);
    FillBox(60, 60, 70, 70, 2);
    FlushDisplay();
    EXPECT_EQ(host.frames, shown);
    // Copied onto the page on view, it is handed over once.
    CopyPage(1, 0);
    FlushDisplay();
    FlushDisplay();
    EXPECT_EQ(host.frames, shown + 1);
    EXPECT_EQ(host.last_pixels[static_cast<std::size_t>(65 * kScreenWidth + 65)], 2);
    EXPECT_EQ(host.last_pixels[static_cast<std::size_t>(25 * kScreenWidth + 25)], 0);
    // Drawn on the page on view, it is handed over too.
    SetScreen(ScreenMode::kGraphics, kLeftOut, 0, 0);
    DrawLine(0, 199, 319, 199, 15);
    FlushDisplay();
    EXPECT_EQ(host.frames, shown + 2);
  });
}

}  // namespace
}  // namespace marl
