// Writes the program's icon as a PNG file: mkicon SIZE FILE.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/hosts/desktop/window_icon.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool WritePng(const char* name, int size, const std::vector<std::uint32_t>& argb) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name, "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_byte> rgba(argb.size() * 4);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    rgba[4 * i + 0] = static_cast<png_byte>(argb[i] >> 16);
    rgba[4 * i + 1] = static_cast<png_byte>(argb[i] >> 8);
    rgba[4 * i + 2] = static_cast<png_byte>(argb[i]);
    rgba[4 * i + 3] = static_cast<png_byte>(argb[i] >> 24);
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(size));
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = rgba.data() + y * rows.size() * 4;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  const auto side = static_cast<png_uint_32>(size);
  png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 512) {
    std::fprintf(stderr, "usage: mkicon SIZE FILE (SIZE from 16 to 512)\n");
    return 2;
  }
  if (!WritePng(argv[2], size, marl::DrawIcon(size))) {
    std::fprintf(stderr, "mkicon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
