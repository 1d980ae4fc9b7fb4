/*
 * Unpacks 32-bit pixels into the byte samples an encoder takes, and puts a finished byte buffer on
 * disk.
 */
#include "tools/png_file.h"

#include <cstdio>
#include <memory>

namespace marl {

std::vector<std::uint8_t> ArgbSamples(std::span<const std::uint32_t> argb, PngColour colour) {
  std::vector<std::uint8_t> out;
  out.reserve(argb.size() * static_cast<std::size_t>(colour));
  for (const std::uint32_t pixel : argb) {
    out.push_back(static_cast<std::uint8_t>(pixel >> 16));
    out.push_back(static_cast<std::uint8_t>(pixel >> 8));
    out.push_back(static_cast<std::uint8_t>(pixel));
    if (colour == PngColour::kRgba) out.push_back(static_cast<std::uint8_t>(pixel >> 24));
  }
  return out;
}

bool WriteFileBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // The close result counts too, since buffered bytes may fail to reach the disk only then;
  // release() keeps Closer from closing the file a second time.
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace marl
