/*
 * Checks the arithmetic that places a 320 by 200 picture in a window, in square pixels or
 * stretched to 4:3. FitPicture turns a window size into a rectangle, and PictureColumn and
 * PictureRow take that rectangle back from window positions to picture pixels. LargestScale,
 * WindowWidth and WindowHeight go the other way, from the room available to a window size. Each
 * test walks a table, and its trace message names the failing row.
 */
#include "platform/hosts/desktop/picture_fit.h"

#include <gtest/gtest.h>

namespace marl {
namespace {

constexpr Aspect kSquare = Aspect::kSquare;
constexpr Aspect kFourThree = Aspect::kFourThree;

const char* Name(Aspect aspect) {
  return aspect == kSquare ? "square" : "4:3";
}

TEST(PictureFit, RectangleForEachWindowAndShape) {
  struct Case {
    int window_width, window_height;
    Aspect aspect;
    int source_width;
    // Left, top, width and height in the window, then the whole window pixels per source column
    // and per picture row. The last two round down: 1066 / 320 gives 3, and 1080 / 200 gives 5.
    PictureFit fit;
  };
  // Square pixels grow in whole steps: 1000x800 allows 3 across and 4 down, so 3 gives 960x600 at
  // (20, 100). The 4:3 shape fills the tighter side instead: a height of 800 gives a width of
  // 1066, and (1280 - 1066) / 2 = 107 is left at the side.
  const Case cases[] = {
      {320, 200, kSquare, 320, {0, 0, 320, 200, 1, 1}},
      {1280, 800, kSquare, 320, {0, 0, 1280, 800, 4, 4}},
      {1280, 1024, kSquare, 320, {0, 112, 1280, 800, 4, 4}},  // fullscreen, letterboxed
      {1000, 800, kSquare, 320, {20, 100, 960, 600, 3, 3}},   // width decides
      {1920, 500, kSquare, 320, {640, 50, 640, 400, 2, 2}},   // height decides
      {643, 403, kSquare, 320, {1, 1, 640, 400, 2, 2}},       // odd remainders: toward the top left
      {300, 150, kSquare, 320, {-10, -25, 320, 200, 1, 1}},   // overhangs, never below 1
      {320, 240, kFourThree, 320, {0, 0, 320, 240, 1, 1}},
      {1280, 960, kFourThree, 320, {0, 0, 1280, 960, 4, 4}},
      {1600, 1200, kFourThree, 320, {0, 0, 1600, 1200, 5, 6}},  // exact: crisp
      {1280, 1024, kFourThree, 320, {0, 32, 1280, 960, 4, 4}},  // fullscreen, letterboxed
      {1280, 800, kFourThree, 320, {107, 0, 1066, 800, 3, 4}},  // height decides
      {1920, 1080, kFourThree, 320, {240, 0, 1440, 1080, 4, 5}},
      {1280, 960, kFourThree, 640, {0, 0, 1280, 960, 2, 4}},  // the 640-wide text screen
      {200, 100, kFourThree, 320, {-60, -70, 320, 240, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window_width << "x" << c.window_height << " "
                                    << Name(c.aspect) << " source " << c.source_width);
    EXPECT_EQ(FitPicture(c.window_width, c.window_height, c.aspect, c.source_width), c.fit);
  }
}

TEST(PictureFit, WindowPositionToPicturePixel) {
  struct Case {
    int window_width, window_height;
    Aspect aspect;
    int window_x, window_y;
    int x, y;
  };
  // Positions outside the picture are not clamped, so a bar gives -1, 200 or 320. Division has to
  // round down, not toward zero: window column 106 lies one before the left edge at 107 and must
  // give -1, where truncation would give 0.
  const Case cases[] = {
      {1280, 800, kSquare, 0, 0, 0, 0},
      {1280, 800, kSquare, 3, 3, 0, 0},
      {1280, 800, kSquare, 4, 4, 1, 1},
      {1280, 800, kSquare, 1279, 799, 319, 199},
      {1280, 1024, kSquare, 640, 111, 160, -1},  // the bar above
      {1280, 1024, kSquare, 640, 112, 160, 0},
      {1280, 1024, kSquare, 640, 911, 160, 199},
      {1280, 1024, kSquare, 640, 912, 160, 200},  // the bar below
      {1280, 960, kFourThree, 3, 4, 0, 0},
      {1280, 960, kFourThree, 4, 5, 1, 1},  // 4.8 window rows to a picture row
      {1280, 960, kFourThree, 1279, 959, 319, 199},
      {1600, 1200, kFourThree, 4, 5, 0, 0},
      {1600, 1200, kFourThree, 5, 6, 1, 1},
      {1600, 1200, kFourThree, 1599, 1199, 319, 199},
      {1280, 1024, kFourThree, 0, 31, 0, -1},
      {1280, 1024, kFourThree, 0, 32, 0, 0},
      {1280, 1024, kFourThree, 0, 991, 0, 199},
      {1280, 1024, kFourThree, 0, 992, 0, 200},
      {1280, 800, kFourThree, 106, 0, -1, 0},  // the bar at the left
      {1280, 800, kFourThree, 107, 0, 0, 0},
      {1280, 800, kFourThree, 1172, 799, 319, 199},
      {1280, 800, kFourThree, 1173, 0, 320, 0},  // the bar at the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window_width << "x" << c.window_height << " "
                                    << Name(c.aspect) << " at " << c.window_x << "," << c.window_y);
    const PictureFit fit = FitPicture(c.window_width, c.window_height, c.aspect);
    EXPECT_EQ(PictureColumn(fit, c.window_x), c.x);
    EXPECT_EQ(PictureRow(fit, c.window_y), c.y);
  }
}

TEST(PictureFit, WindowOfWholeSteps) {
  struct Case {
    int area_width, area_height;
    Aspect aspect;
    int scale, width, height;
  };
  // The scale is the smaller of the two whole quotients, held between 1 and 16. For 1920x1040 in
  // 4:3, 1920 / 320 is 6 and 1040 / 240 is 4, so 4 wins; 300x200 still gets 1, although that
  // window is larger than the area.
  const Case cases[] = {
      {1280, 1024, kSquare, 4, 1280, 800},     {1280, 1024, kFourThree, 4, 1280, 960},
      {1920, 1040, kSquare, 5, 1600, 1000},    {1920, 1040, kFourThree, 4, 1280, 960},
      {1600, 1200, kFourThree, 5, 1600, 1200}, {300, 200, kFourThree, 1, 320, 240},
      {10000, 10000, kSquare, 16, 5120, 3200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.area_width << "x" << c.area_height << " " << Name(c.aspect));
    const int scale = LargestScale(c.area_width, c.area_height, c.aspect);
    EXPECT_EQ(scale, c.scale);
    EXPECT_EQ(WindowWidth(scale), c.width);
    EXPECT_EQ(WindowHeight(scale, c.aspect), c.height);
  }
}

}  // namespace
}  // namespace marl
