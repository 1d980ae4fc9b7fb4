#include "formats/png_encoder.h"

#include <string_view>

#include "formats/crc32.h"
#include "formats/deflate.h"

namespace marl::formats {
namespace {

void PutBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, std::string_view type, const Bytes& body) {
  PutBigEndian(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBigEndian(out, Crc32(ByteView(out).subspan(start)));
}

}  // namespace

Bytes EncodePng(int width, int height, PngColour colour, ByteView samples) {
  const auto channels = static_cast<std::size_t>(colour);
  const std::size_t row = static_cast<std::size_t>(width) * channels;
  const auto h = static_cast<std::size_t>(height);
  Bytes raw;
  raw.reserve((row + 1) * h);
  for (std::size_t y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter: the pixel before and the row above are found as copies
    const ByteView line = samples.subspan(y * row, row);
    raw.insert(raw.end(), line.begin(), line.end());
  }
  Bytes png(kPngSignature.begin(), kPngSignature.end());
  Bytes header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  const std::uint8_t colour_type = colour == PngColour::kGrey  ? 0
                                   : colour == PngColour::kRgb ? 2
                                                               : 6;
  header.insert(header.end(),
                {8, colour_type, 0, 0, 0});  // 8 bits, deflate, no filter or interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", ZlibCompress(raw));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace marl::formats
