// Any pixels through our PNG encoder, read back by the machine's decoder (libpng) and by
// zlib's own inflate: the same pixels, and the same bytes under the compression.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/deflate.h"
#include "formats/png_encoder.h"
#include "platform/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the colour, the second the width; the rest are the samples.
  const marl::formats::PngColour colours[] = {marl::formats::PngColour::kGrey,
                                              marl::formats::PngColour::kRgb,
                                              marl::formats::PngColour::kRgba};
  const marl::formats::PngColour colour = colours[data[0] % 3];
  const auto channels = static_cast<std::size_t>(colour);
  const std::size_t width = data[1] % 64 + 1;
  const marl::formats::ByteView rest(data + 2, size - 2);
  const std::size_t height = rest.size() / (width * channels);
  if (height == 0) return 0;
  const marl::formats::ByteView samples = rest.first(width * channels * height);

  const marl::formats::Bytes stream = marl::formats::ZlibCompress(rest);
  marl::formats::Bytes inflated(rest.size());
  uLongf inflated_size = inflated.size();
  if (uncompress(inflated.data(), &inflated_size, stream.data(), stream.size()) != Z_OK ||
      inflated_size != rest.size() || inflated != marl::formats::Bytes(rest.begin(), rest.end()))
    __builtin_trap();

  const marl::formats::Bytes png =
      marl::formats::EncodePng(static_cast<int>(width), static_cast<int>(height), colour, samples);
  marl::RgbaImage image;
  std::string error;
  if (!marl::DecodeImage(png, image, error) || image.width != static_cast<int>(width) ||
      image.height != static_cast<int>(height))
    __builtin_trap();
  for (std::size_t pixel = 0; pixel < width * height; ++pixel) {
    const std::uint8_t* in = samples.data() + pixel * channels;
    const std::uint8_t* out = image.pixels.data() + pixel * 4;
    const bool same =
        channels == 1   ? out[0] == in[0] && out[1] == in[0] && out[2] == in[0]
        : channels == 3 ? out[0] == in[0] && out[1] == in[1] && out[2] == in[2]
                        : out[0] == in[0] && out[1] == in[1] && out[2] == in[2] && out[3] == in[3];
    if (!same || (channels != 4 && out[3] != 255)) __builtin_trap();
  }
  return 0;
}
