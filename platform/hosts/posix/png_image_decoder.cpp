// DecodeImage with libpng: the transforms make 8-bit RGBA of any PNG, 16-bit samples by their
// high byte (png_set_strip_16), with no gamma handling.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/image_decoder.h"

namespace marl {
namespace {

// `at` never passes the end of `bytes`, because ReadBytes checks before it advances.
struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

// A plain array rather than a string, as it is filled just before a long jump. An empty message
// after a failure means that libpng reported no error itself.
struct Failure {
  char message[200] = "";
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // Comparing with what is left cannot overflow, as adding `count` to `at` could. With 100 bytes
  // and `at` 96, a request for 8 fails because 4 < 8; png_error does not return.
  if (source->bytes.size() - source->at < count) png_error(png, "the file ends inside the picture");
  std::memcpy(out, source->bytes.data() + source->at, count);
  source->at += count;
}

void OnError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  // At most 199 characters are copied, so the last zero of the array stays as the terminator.
  std::strncpy(failure->message, message, sizeof failure->message - 1);
  // libpng requires that an error handler does not return; this lands at the setjmp in Decode.
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Everything with a destructor lives outside the setjmp frame.
bool Decode(Source& source, Failure& failure, RgbaImage& image, std::vector<png_bytep>& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // Reached a second time, with a nonzero value, when OnError jumps; `png` and `info` have not
  // changed since, so both can be freed here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadBytes);
  png_set_user_limits(png, 1u << 20, 1u << 20);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // Widened before multiplying, since two sides within the limits above can overflow 32 bits:
  // 65536 x 65536 would give 0.
  if (static_cast<std::uint64_t>(width) * height > kMaxImagePixels)
    png_error(png, "the picture is too large");
  const int colour = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  // `colour` is the type in the file, so this also runs after a tRNS conversion; libpng then
  // leaves the alpha alone, as the filler only goes to pixels without one.
  if (!(colour & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The rows below are spaced four bytes per pixel, so a longer decoded row would run past the
  // buffer.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
    png_error(png, "the picture does not decode to RGBA");
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = image.pixels.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool DecodeImage(std::span<const std::uint8_t> bytes, RgbaImage& image, std::string& error) {
  // The length is tested first because the signature check reads eight bytes.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    error = "is not a PNG picture";
    return false;
  }
  Source source{bytes};
  Failure failure;
  // Decoded aside, so that the caller's image is untouched on failure.
  RgbaImage decoded;
  std::vector<png_bytep> rows;
  if (!Decode(source, failure, decoded, rows)) {
    error = std::string("is not a PNG picture that can be read: ") +
            (failure.message[0] ? failure.message : "out of memory");
    return false;
  }
  image = std::move(decoded);
  return true;
}

}  // namespace marl
