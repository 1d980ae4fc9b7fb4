// A small PNG encoder of our own, so that the icons and the screenshot come out byte for byte
// the same on every build (native, Windows, the page) without an image library: 8-bit grey,
// RGB or RGBA, no filters, one fixed-Huffman deflate block whose only matches are the pixel
// before and the pixel above.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace marl {

enum class PngColour { kGrey = 1, kRgb = 3, kRgba = 4 };  // the value is the bytes a pixel

// The PNG file of `width` x `height` pixels, rows top to bottom, each pixel's samples in the
// colour's order (R, G, B, A).
std::vector<std::uint8_t> EncodePng(int width, int height, PngColour colour,
                                    std::span<const std::uint8_t> samples);

// 0xAARRGGBB pixels as RGBA, or as RGB with the alpha left out.
std::vector<std::uint8_t> ArgbSamples(std::span<const std::uint32_t> argb, PngColour colour);

// Writes `bytes` to the file `path`; false when it cannot be written whole.
bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace marl
