// Any bytes as a terrain picture: the machine's decoder, then the profile's reading.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/profile.h"
#include "platform/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marl::RgbaImage image;
  std::string error;
  if (!marl::DecodeImage({data, size}, image, error)) return 0;
  marl::formats::Block block{};
  marl::formats::Problem problem;
  if (marl::formats::ReadProfile(image.width, image.height, image.pixels, block, problem)) {
    // What was read is written and read again to the same terrain.
    const auto pixels = marl::formats::ProfilePixels(block);
    marl::formats::Bytes rgba;
    for (const std::uint8_t v : pixels) rgba.insert(rgba.end(), {v, v, v, 255});
    marl::formats::Block again{};
    if (!marl::formats::ReadProfile(marl::kColumns, marl::formats::kProfileHeight, rgba, again,
                                    problem) ||
        again != block)
      __builtin_trap();
  }
  return 0;
}
