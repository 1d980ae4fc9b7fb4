#include "formats/profile.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace marl::formats {
namespace {

constexpr auto kWidth = static_cast<std::size_t>(kColumns);
constexpr std::size_t kBottomRow = kProfileHeight - 1;

const std::uint8_t* PixelAt(ByteView rgba, std::size_t row, std::size_t column) {
  return &rgba[(row * kWidth + column) * 4];
}

std::uint32_t Packed(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

int GreyAt(const std::uint8_t* p) {
  return Grey(p[0], p[1], p[2], p[3]);
}

// The row's most common colour; of colours as common, the one met first from the left.
const std::uint8_t* MostCommon(ByteView rgba, std::size_t row) {
  std::vector<std::uint32_t> sorted(kWidth);
  for (std::size_t c = 0; c < kWidth; ++c) sorted[c] = Packed(PixelAt(rgba, row, c));
  std::sort(sorted.begin(), sorted.end());
  std::ptrdiff_t most = 0;
  for (auto run = sorted.begin(); run != sorted.end();) {
    const auto end = std::upper_bound(run, sorted.end(), *run);
    most = std::max(most, end - run);
    run = end;
  }
  for (std::size_t c = 0;; ++c) {
    const auto* p = PixelAt(rgba, row, c);
    const auto same = std::equal_range(sorted.begin(), sorted.end(), Packed(p));
    if (same.second - same.first == most) return p;
  }
}

// Which pixels are ground. By default a pixel of grey kGroundFrom or more; but when the top
// row's most common colour (the sky's) and the bottom row's (the ground's) differ in grey
// and that rule would not put the first above the second, as with a light sky or a dark
// ground, the two colours decide: a pixel is ground when its grey is at least as near the
// ground's as the sky's. Then each column's ground must be one run up from the bottom.
struct GroundRule {
  bool by_colours = false;
  int sky = 0;
  int ground = 0;

  bool IsGround(const std::uint8_t* p) const {
    const int grey = GreyAt(p);
    if (!by_colours) return grey >= kGroundFrom;
    return std::abs(grey - ground) <= std::abs(grey - sky);
  }
};

GroundRule RuleOf(ByteView rgba) {
  const auto* top = MostCommon(rgba, 0);
  const auto* bottom = MostCommon(rgba, kBottomRow);
  GroundRule rule;
  rule.sky = GreyAt(top);
  rule.ground = GreyAt(bottom);
  const bool plain = rule.sky < kGroundFrom && rule.ground >= kGroundFrom;
  rule.by_colours = Packed(top) != Packed(bottom) && rule.sky != rule.ground && !plain;
  return rule;
}

}  // namespace

Bytes ProfilePixels(const Block& block) {
  Bytes pixels(static_cast<std::size_t>(kColumns) * kProfileHeight, kSky);
  for (std::size_t c = 0; c < block.size(); ++c)
    for (int row = 255 - block[c]; row < kProfileHeight; ++row)
      pixels[static_cast<std::size_t>(row) * kColumns + c] = kGround;
  return pixels;
}

// The weights add up to 1000, so white stays 255. White at alpha 128 gives 128 and is ground; at
// alpha 127 it gives 127 and is sky.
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
  const GroundRule rule = RuleOf(rgba);
  Block read{};
  for (std::size_t c = 0; c < kWidth; ++c) {
    std::size_t row = 0;
    while (row < kProfileHeight && !rule.IsGround(PixelAt(rgba, row, c))) ++row;
    if (row == kProfileHeight) {
      problem = {"column " + std::to_string(c) + " has no ground (" +
                 (rule.by_colours
                      ? "no pixel nearer the bottom row's colour than the top row's"
                      : "no pixel grey " + std::to_string(kGroundFrom) + " or lighter") +
                 ")"};
      return false;
    }
    read[c] = static_cast<std::uint8_t>(255 - row);
    if (!rule.by_colours) continue;
    for (std::size_t below = row + 1; below < kProfileHeight; ++below) {
      if (rule.IsGround(PixelAt(rgba, below, c))) continue;
      problem = {"column " + std::to_string(c) + " has sky at row " + std::to_string(below) +
                 " under its ground from row " + std::to_string(row) +
                 "; the ground must be one run up from the bottom"};
      return false;
    }
  }
  block = read;
  return true;
}

}  // namespace marl::formats
