#include "platform/hosts/letterbox.h"

#include <gtest/gtest.h>

namespace marl {
namespace {

TEST(Letterbox, LargestWholeScaleCentred) {
  struct Case {
    int window_width, window_height;
    Letterbox box;
  };
  const Case cases[] = {
      {320, 200, {1, 0, 0, 320, 200}},     {1280, 800, {4, 0, 0, 1280, 800}},
      {1000, 800, {3, 20, 100, 960, 600}},  // width decides
      {1920, 500, {2, 640, 50, 640, 400}},  // height decides
      {643, 403, {2, 1, 1, 640, 400}},      // odd remainders round toward the top left
      {300, 150, {1, -10, -25, 320, 200}},  // never below 1: the picture overhangs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window_width << "x" << c.window_height);
    EXPECT_EQ(FitPicture(c.window_width, c.window_height), c.box);
  }
}

TEST(Letterbox, WindowPositionToPicturePixelRoundsTowardZero) {
  // Scale 3, picture starting at window column 20.
  struct Case {
    int window, pixel;
  };
  const Case cases[] = {{20, 0}, {22, 0},  {23, 1},    {19, 0},
                        {18, 0}, {17, -1}, {979, 319}, {980, 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    EXPECT_EQ(PicturePixel(c.window, 20, 3), c.pixel);
  }
}

}  // namespace
}  // namespace marl
