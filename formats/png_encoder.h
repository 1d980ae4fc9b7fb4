// A small PNG encoder of our own, so that the terrain's profile, the icons and the screenshot
// come out byte for byte the same on every build (native, Windows, the page) without an
// image library: 8-bit grey, RGB or RGBA, no filters, one IDAT of our own zlib stream
// (deflate.h).
#pragma once

#include <string_view>

#include "formats/bytes.h"

namespace marl::formats {

// The bytes every PNG file starts with.
inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

enum class PngColour { kGrey = 1, kRgb = 3, kRgba = 4 };  // the value is the bytes a pixel

// The PNG file of `width` x `height` pixels, rows top to bottom, each pixel's samples in the
// colour's order (R, G, B, A).
Bytes EncodePng(int width, int height, PngColour colour, ByteView samples);

}  // namespace marl::formats
