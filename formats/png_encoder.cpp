/*
 * Builds a whole PNG in memory from raw samples. EncodePng puts a filter byte before each row, has
 * Deflate pack the rows into one zlib stream, and PutChunk frames header, data and end mark with
 * length and CRC-32. Deflate looks back at only two distances, one pixel and one row, and writes
 * its symbols through a BitWriter that appends to the same output vector. Nothing is searched or
 * tuned at run time, so the same samples give the same bytes.
 */
#include "formats/png_encoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "formats/crc32.h"

namespace marl::formats {
namespace {

// Deflate's bits go out from the least significant end of each byte.
class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}
  // A byte is pushed only when a bit is due for it, so the last one is filled up with zeros and
  // whatever is appended afterwards starts on a byte boundary. Nothing else may append to the
  // vector while bits are still being put.
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (bit_ == 0) out_.push_back(0);
      if ((value >> i) & 1u) out_.back() = static_cast<std::uint8_t>(out_.back() | (1u << bit_));
      bit_ = (bit_ + 1) & 7;
    }
  }
  // Huffman codes go most significant bit first.
  void PutCode(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
  }

 private:
  Bytes& out_;
  int bit_ = 0;
};

// Deflate's fixed code has four ranges: literal 65 becomes 0x30 + 65 = 0x71 in 8 bits, the end
// mark 256 seven zero bits.
void PutLiteralOrLength(BitWriter& bits, unsigned symbol) {
  if (symbol < 144)
    bits.PutCode(0x30 + symbol, 8);
  else if (symbol < 256)
    bits.PutCode(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    bits.PutCode(symbol - 256, 7);
  else
    bits.PutCode(0xC0 + symbol - 280, 8);
}

constexpr std::array<unsigned, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<unsigned, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Length and distance are each written as the largest base not above them, then the rest in extra
// bits. Length 20 takes base 19 at index 12: symbol 269, then 1 in two bits. The length must be 3
// to 258 and the distance 1 to 32768, or the searches and extra bits do not fit.
void PutMatch(BitWriter& bits, unsigned length, unsigned distance) {
  std::size_t l = kLengthBase.size() - 1;
  while (kLengthBase[l] > length) --l;
  PutLiteralOrLength(bits, 257 + static_cast<unsigned>(l));
  bits.Put(length - kLengthBase[l], kLengthExtra[l]);
  std::size_t d = kDistanceBase.size() - 1;
  while (kDistanceBase[d] > distance) --d;
  bits.PutCode(static_cast<std::uint32_t>(d), 5);
  bits.Put(distance - kDistanceBase[d], kDistanceExtra[d]);
}

// At each byte the longer of the copies from `near` and from `far` bytes back (the near one,
// whose distance is shorter to write, when they are as long), when it is 3 bytes or more,
// else the byte itself.
Bytes Deflate(const Bytes& data, std::size_t near, std::size_t far) {
  Bytes out = {0x78, 0x01};
  BitWriter bits(out);
  bits.Put(1, 1);  // the last block
  bits.Put(1, 2);  // fixed codes
  constexpr std::size_t kMaxMatch = 258;
  auto match = [&](std::size_t at, std::size_t distance) {
    // A copy cannot start before the data or beyond deflate's 32768-byte window; with longer rows
    // only the near copy is left.
    if (distance == 0 || distance > at || distance > 32768) return std::size_t{0};
    // A copy may overlap the bytes it makes: at distance 1, a run of 300 equal bytes is one
    // literal, then matches of 258 and 41.
    std::size_t n = 0;
    while (n < kMaxMatch && at + n < data.size() && data[at + n] == data[at + n - distance]) ++n;
    return n;
  };
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t by_near = match(at, near);
    const std::size_t by_far = match(at, far);
    const std::size_t best = std::max(by_near, by_far);
    if (best >= 3) {
      PutMatch(bits, static_cast<unsigned>(best),
               static_cast<unsigned>(by_far > by_near ? far : near));
      at += best;
    } else {
      PutLiteralOrLength(bits, data[at]);
      ++at;
    }
  }
  PutLiteralOrLength(bits, 256);
  // The zlib stream ends with the Adler-32 of the unpacked data, high byte first. Reducing at each
  // step keeps both sums below 65521, so each fits its 16 bits.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  const std::uint32_t adler = (b << 16) | a;
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out;
}

void PutBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, std::string_view type, const Bytes& body) {
  PutBigEndian(out, static_cast<std::uint32_t>(body.size()));
  // The length counts the body alone while the CRC covers type and body, so the start is taken
  // after the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBigEndian(out, Crc32(ByteView(out).subspan(start)));
}

}  // namespace

// The samples must be width * height * channels bytes, with no padding between rows.
Bytes EncodePng(int width, int height, PngColour colour, ByteView samples) {
  const auto channels = static_cast<std::size_t>(colour);
  const std::size_t row = static_cast<std::size_t>(width) * channels;
  const auto h = static_cast<std::size_t>(height);
  Bytes raw;
  raw.reserve((row + 1) * h);
  for (std::size_t y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter: the pixel before and the row above are found by the matches
    const ByteView line = samples.subspan(y * row, row);
    raw.insert(raw.end(), line.begin(), line.end());
  }
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  const std::uint8_t colour_type = colour == PngColour::kGrey  ? 0
                                   : colour == PngColour::kRgb ? 2
                                                               : 6;
  header.insert(header.end(),
                {8, colour_type, 0, 0, 0});  // 8 bits, deflate, no filter or interlace
  PutChunk(png, "IHDR", header);
  // The filter byte makes the row above row + 1 bytes back: 257 for a grey picture 256 wide.
  PutChunk(png, "IDAT", Deflate(raw, channels, row + 1));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace marl::formats
