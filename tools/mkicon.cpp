// Writes the program's icon, drawn afresh at each size:
//   mkicon SIZE FILE             one PNG of SIZE x SIZE pixels
//   mkicon --ico FILE SIZE...    a Windows icon holding each size as a PNG
//   mkicon --svg FILE            the same picture as shapes, an SVG for any size
//   mkicon --maskable SIZE FILE  the picture without its frame, to its edges
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hosts/desktop/window_icon.h"
#include "tools/png_file.h"

namespace {

constexpr int kSmallest = 16;
constexpr int kLargest = 512;

int Size(const char* text) {
  char* end = nullptr;
  const long size = std::strtol(text, &end, 10);
  return *end == '\0' && size >= kSmallest && size <= kLargest ? static_cast<int>(size) : 0;
}

std::vector<std::uint8_t> IconPng(int size, marl::IconFrame frame = marl::IconFrame::kFramed) {
  return marl::EncodePng(size, size, marl::PngColour::kRgba,
                         marl::ArgbSamples(marl::DrawIcon(size, frame), marl::PngColour::kRgba));
}

void Little(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The icon directory, then each image as a PNG (as Windows reads them since Vista).
std::vector<std::uint8_t> IconFile(const std::vector<int>& sizes) {
  std::vector<std::vector<std::uint8_t>> images;
  for (const int size : sizes) images.push_back(IconPng(size));
  std::vector<std::uint8_t> out;
  Little(out, 0, 2);
  Little(out, 1, 2);  // an icon, not a cursor
  Little(out, static_cast<std::uint32_t>(sizes.size()), 2);
  auto offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto side = static_cast<std::uint32_t>(sizes[i] >= 256 ? 0 : sizes[i]);  // 0 is 256
    Little(out, side, 1);
    Little(out, side, 1);
    Little(out, 0, 1);   // no palette
    Little(out, 0, 1);   // reserved
    Little(out, 1, 2);   // planes
    Little(out, 32, 2);  // bits a pixel
    Little(out, static_cast<std::uint32_t>(images[i].size()), 4);
    Little(out, offset, 4);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

int Usage() {
  std::fprintf(stderr,
               "usage: mkicon SIZE FILE\n"
               "       mkicon --ico FILE SIZE...\n"
               "       mkicon --svg FILE\n"
               "       mkicon --maskable SIZE FILE\n"
               "SIZE from %d to %d (at most 256 in an icon file)\n",
               kSmallest, kLargest);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::uint8_t> bytes;
  std::string file;
  if (argc >= 4 && std::string(argv[1]) == "--ico") {
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) {
      const int size = Size(argv[i]);
      if (size == 0 || size > 256) return Usage();
      sizes.push_back(size);
    }
    file = argv[2];
    bytes = IconFile(sizes);
  } else if (argc == 3 && std::string(argv[1]) == "--svg") {
    file = argv[2];
    const std::string svg = marl::IconSvg();
    bytes.assign(svg.begin(), svg.end());
  } else if (argc == 4 && std::string(argv[1]) == "--maskable" && Size(argv[2]) != 0) {
    file = argv[3];
    bytes = IconPng(Size(argv[2]), marl::IconFrame::kFullBleed);
  } else if (argc == 3 && Size(argv[1]) != 0) {
    file = argv[2];
    bytes = IconPng(Size(argv[1]));
  } else {
    return Usage();
  }
  if (!marl::WriteFileBytes(file, bytes)) {
    std::fprintf(stderr, "mkicon: cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}
