// The picture in a window's pixel format: colour indices converted to 0xAARRGGBB, once per
// frame and only for the rows that changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/frame.h"

namespace marl {

// Converts a frame to 0xAARRGGBB pixels for a window, one output pixel per frame pixel.
void ConvertFrame(const Frame& frame, std::span<std::uint32_t> out);

// A window's 0xAARRGGBB copy of the picture, kept up to date row by row: only the rows that
// differ from the last frame are converted again. Rows outside the frame's changed rows are
// taken to be as before and not even compared.
class FrameConverter {
 public:
  struct Rows {
    int first = 0;
    int last = -1;  // no row changed when last < first
    bool empty() const { return last < first; }
  };

  // Takes a new frame; returns the rows that changed.
  Rows Update(const Frame& frame);
  std::span<const std::uint32_t> Pixels() const { return argb_; }

 private:
  std::vector<std::uint8_t> previous_;
  std::vector<std::uint32_t> argb_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace marl
