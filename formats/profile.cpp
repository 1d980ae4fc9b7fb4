#include "formats/profile.h"

#include <string>

namespace marl::formats {

Bytes ProfilePixels(const Block& block) {
  Bytes pixels(static_cast<std::size_t>(kColumns) * kProfileHeight, kSky);
  for (std::size_t c = 0; c < block.size(); ++c)
    for (int row = 255 - block[c]; row < kProfileHeight; ++row)
      pixels[static_cast<std::size_t>(row) * kColumns + c] = kGround;
  return pixels;
}

std::uint8_t Grey(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const unsigned y = (299u * r + 587u * g + 114u * b) / 1000u;
  return static_cast<std::uint8_t>(y * a / 255u);
}

bool CheckProfileSize(int width, int height, Problem& problem) {
  if (width == kColumns && height == kProfileHeight) return true;
  problem = {"is " + std::to_string(width) + "x" + std::to_string(height) +
             " pixels; a terrain's profile is " + std::to_string(kColumns) + "x" +
             std::to_string(kProfileHeight)};
  return false;
}

bool ReadProfile(int width, int height, ByteView rgba, Block& block, Problem& problem) {
  if (!CheckProfileSize(width, height, problem)) return false;
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    problem = {"decoded to the wrong number of pixels"};
    return false;
  }
  Block read{};
  for (std::size_t c = 0; c < kColumns; ++c) {
    int row = 0;
    for (; row < kProfileHeight; ++row) {
      const auto* p = &rgba[(static_cast<std::size_t>(row) * kColumns + c) * 4];
      if (Grey(p[0], p[1], p[2], p[3]) >= kGroundFrom) break;
    }
    if (row == kProfileHeight) {
      problem = {"column " + std::to_string(c) + " has no ground (no pixel grey " +
                 std::to_string(kGroundFrom) + " or lighter)"};
      return false;
    }
    read[c] = static_cast<std::uint8_t>(255 - row);
  }
  block = read;
  return true;
}

}  // namespace marl::formats
