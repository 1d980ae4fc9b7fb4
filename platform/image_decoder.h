// Pictures from files, decoded by the machine's own image library: libpng on Linux, the
// Windows Imaging Component on Windows. Every picture comes out as 8-bit RGBA, row by row from
// the top, with 16-bit samples by their high byte and no colour or gamma change.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace marl {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height x 4
};

// Pictures of more pixels than this are refused before decoding.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 24;

// False with `error` (words for the user) when the bytes are not a picture it can read.
bool DecodeImage(std::span<const std::uint8_t> bytes, RgbaImage& image, std::string& error);

}  // namespace marl
