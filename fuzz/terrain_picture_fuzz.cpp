// The picture rule on pictures made from the input: a sky and a ground colour (8 bytes), the
// heights (from the next bytes, over again as they run out), then stray pixels (5 bytes each:
// row, column high and low byte, grey, alpha). Painted cleanly, in two colours of different
// greys under a top row of sky, the picture must give its heights back; with the strays,
// whatever is taken must be a terrain whose own profile (black over white) gives it back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/profile.h"
#include "fuzz/fuzz_support.h"

namespace {

using marl::formats::Block;
using marl::formats::Bytes;
using marl::formats::kProfileHeight;

constexpr auto kWidth = static_cast<std::size_t>(marl::kColumns);
constexpr std::size_t kColours = 8;

void Put(Bytes& rgba, std::size_t row, std::size_t column, const std::uint8_t* colour) {
  std::copy(colour, colour + 4, &rgba[(row * kWidth + column) * 4]);
}

// The heights painted in two colours, a row at a time from the one above it (the picture is
// large and the fuzzer's own bookkeeping is paid on every pixel's loop).
Bytes Painted(const Block& heights, const std::uint8_t* sky, const std::uint8_t* ground) {
  constexpr std::size_t kRow = kWidth * 4;
  Bytes rgba(kRow * kProfileHeight);
  for (std::size_t c = 0; c < kWidth; ++c) std::copy(sky, sky + 4, &rgba[c * 4]);
  std::vector<std::vector<std::uint16_t>> starting(kProfileHeight);  // columns by ground's top
  for (std::size_t c = 0; c < kWidth; ++c)
    starting[255u - heights[c]].push_back(static_cast<std::uint16_t>(c));
  for (std::size_t row = 0; row < kProfileHeight; ++row) {
    if (row > 0) std::copy_n(&rgba[(row - 1) * kRow], kRow, &rgba[row * kRow]);
    for (const auto c : starting[row]) Put(rgba, row, c, ground);
  }
  return rgba;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using marl::fuzz::Check;
  if (size <= kColours) return 0;
  const std::uint8_t* sky = data;
  const std::uint8_t* ground = data + 4;
  const std::size_t given = std::min(size - kColours, kWidth);
  Block heights{};
  for (std::size_t c = 0; c < kWidth; ++c)
    heights[c] = static_cast<std::uint8_t>(data[kColours + c % given] % 255);  // never 255
  Bytes rgba = Painted(heights, sky, ground);

  Block block{};
  marl::formats::Problem problem;
  const int sky_grey = marl::formats::Grey(sky[0], sky[1], sky[2], sky[3]);
  const int ground_grey = marl::formats::Grey(ground[0], ground[1], ground[2], ground[3]);
  const bool read =
      marl::formats::ReadProfile(marl::kColumns, kProfileHeight, rgba, block, problem);
  if (sky_grey != ground_grey) {
    Check(read, "a picture in two colours is read", problem.message);
    Check(block == heights, "a picture in two colours gives its heights back");
  }

  const std::size_t strays_from = kColours + given;
  for (std::size_t at = strays_from; at + 5 <= size; at += 5) {
    const std::uint8_t colour[4] = {data[at + 3], data[at + 3], data[at + 3], data[at + 4]};
    Put(rgba, data[at], (std::size_t{data[at + 1]} << 8 | data[at + 2]) % kWidth, colour);
  }
  if (!marl::formats::ReadProfile(marl::kColumns, kProfileHeight, rgba, block, problem)) {
    Check(problem.message.starts_with("column "), "a refusal names the column", problem.message);
    return 0;
  }
  static constexpr std::uint8_t kBlack[] = {0, 0, 0, 255};
  static constexpr std::uint8_t kWhite[] = {255, 255, 255, 255};
  const Bytes grey = Painted(block, kBlack, kWhite);
  Block again{};
  Check(marl::formats::ReadProfile(marl::kColumns, kProfileHeight, grey, again, problem) &&
            again == block,
        "what was taken is read again from its own profile", problem.message);
  return 0;
}
