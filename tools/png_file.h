// What the tools need around the PNG encoder of formats/: a picture's 0xAARRGGBB pixels as
// the samples of a PNG colour, and a file written whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/png_encoder.h"

namespace marl {

using formats::EncodePng;
using formats::PngColour;

// 0xAARRGGBB pixels as RGBA, or as RGB with the alpha left out.
std::vector<std::uint8_t> ArgbSamples(std::span<const std::uint32_t> argb, PngColour colour);

// Writes `bytes` to the file `path`; false when it cannot be written whole.
bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace marl
