/*
 * Converts colour indices to opaque 0xAARRGGBB words and keeps a converted copy current from frame
 * to frame. The stateless conversion runs a vector loop or a table loop, depending on the
 * processor, and both give the same words. The stateful part holds the last indices beside their
 * converted pixels: a new size rebuilds both, otherwise rows in the frame's stated range are
 * compared and just those that differ are converted. The two buffers have to change together.
 */
#include "platform/hosts/desktop/argb_frame.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MARL_HAVE_SSSE3_PATH 1
#endif

namespace marl {
namespace {

constexpr std::uint32_t Argb(std::uint32_t index) {
  return 0xFF000000u | kEgaPalette[index & 15u];
}

void ConvertPortable(const std::uint8_t* in, std::uint32_t* out, std::size_t n) {
  static constexpr auto kArgb = [] {
    // Each of the 256 byte values has an entry, so the loop needs no mask: index 0x1F gives the
    // same white as 0x0F.
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) table[i] = Argb(i);
    return table;
  }();
  for (std::size_t i = 0; i < n; ++i) out[i] = kArgb[in[i]];
}

#ifdef MARL_HAVE_SSSE3_PATH
// Sixteen pixels at a time: each colour channel is a 16-entry byte table looked up with one
// shuffle, and the channels are interleaved into B, G, R, A bytes (0xAARRGGBB words).
__attribute__((target("ssse3"))) void ConvertSsse3(const std::uint8_t* in, std::uint32_t* out,
                                                   std::size_t n) {
  alignas(16) std::uint8_t blue[16], green[16], red[16];
  for (std::uint32_t i = 0; i < 16; ++i) {
    blue[i] = static_cast<std::uint8_t>(kEgaPalette[i]);
    green[i] = static_cast<std::uint8_t>(kEgaPalette[i] >> 8);
    red[i] = static_cast<std::uint8_t>(kEgaPalette[i] >> 16);
  }
  const __m128i lut_b = _mm_load_si128(reinterpret_cast<const __m128i*>(blue));
  const __m128i lut_g = _mm_load_si128(reinterpret_cast<const __m128i*>(green));
  const __m128i lut_r = _mm_load_si128(reinterpret_cast<const __m128i*>(red));
  // The shuffle writes zero for an index byte with its top bit set, so without this mask indices
  // from 0x80 up would differ from the portable table.
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i idx =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), low_nibble);
    const __m128i b = _mm_shuffle_epi8(lut_b, idx);
    const __m128i g = _mm_shuffle_epi8(lut_g, idx);
    const __m128i r = _mm_shuffle_epi8(lut_r, idx);
    // Bytes pair up as B,G and R,A, then the pairs interleave. Index 4 is stored as 00 00 AA FF,
    // which reads as 0xFFAA0000 on this little-endian processor.
    const __m128i bg_lo = _mm_unpacklo_epi8(b, g);
    const __m128i bg_hi = _mm_unpackhi_epi8(b, g);
    const __m128i ra_lo = _mm_unpacklo_epi8(r, alpha);
    const __m128i ra_hi = _mm_unpackhi_epi8(r, alpha);
    auto* dst = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(bg_lo, ra_lo));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bg_lo, ra_lo));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bg_hi, ra_hi));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bg_hi, ra_hi));
  }
  // The last 0 to 15 pixels take the table: of 35, the loop converts 32 and leaves three.
  ConvertPortable(in + i, out + i, n - i);
}

#endif

}  // namespace

void ConvertFrame(const Frame& frame, std::span<std::uint32_t> out) {
  const std::size_t n = frame.pixels.size() < out.size() ? frame.pixels.size() : out.size();
#ifdef MARL_HAVE_SSSE3_PATH
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return ConvertSsse3(frame.pixels.data(), out.data(), n);
#endif
  ConvertPortable(frame.pixels.data(), out.data(), n);
}

FrameConverter::Rows FrameConverter::Update(const Frame& frame) {
  const auto size = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
  if (frame.width != width_ || frame.height != height_ || frame.pixels.size() < size) {
    width_ = frame.width;
    height_ = frame.height;
    previous_.assign(frame.pixels.begin(),
                     frame.pixels.begin() + static_cast<std::ptrdiff_t>(size));
    argb_.resize(size);
    ConvertFrame(frame, argb_);
    return {0, height_ - 1};
  }
  // Starts empty, with last below first. If rows 3 and 7 differ the result is {3, 7}, equal rows
  // between them included.
  Rows rows{height_, -1};
  const auto width = static_cast<std::size_t>(width_);
  const int first = frame.changed_first < 0 ? 0 : frame.changed_first;
  const int last = frame.changed_last >= height_ ? height_ - 1 : frame.changed_last;
  for (int y = first; y <= last; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width;
    const std::uint8_t* row = frame.pixels.data() + at;
    if (std::memcmp(row, previous_.data() + at, width) == 0) continue;
    // Without this copy the next frame would be compared with an outdated row, and a change back
    // to the old picture would be missed.
    std::memcpy(previous_.data() + at, row, width);
    ConvertFrame({width_, 1, {row, width}}, {argb_.data() + at, width});
    if (y < rows.first) rows.first = y;
    rows.last = y;
  }
  return rows;
}

}  // namespace marl
