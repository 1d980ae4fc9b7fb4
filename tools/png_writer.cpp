/*
 * Builds a complete PNG in memory and writes byte buffers to files. EncodePng lays out the rows
 * with their filter bytes, has Deflate compress them, wraps that as a zlib stream and frames it in
 * chunks. Deflate chooses between copies and single bytes, Match and Symbol turn the choice into
 * codes, and BitWriter packs those into bytes. Adler32 covers the uncompressed rows, while Crc32
 * covers a chunk's type and data.
 */
#include "tools/png_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace marl {
namespace {

// Bits into bytes, least significant first, as deflate packs them.
class BitWriter {
 public:
  // Keeps a reference, so the vector must outlive the writer.
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  // A Huffman code goes most significant bit first.
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  // Pads a partial byte with zero bits and adds nothing when no bits are pending. Bit calls it at
  // every eighth bit; the user calls it once more at the end.
  void Flush() {
    if (used_ > 0) out_.push_back(current_);
    current_ = 0;
    used_ = 0;
  }

 private:
  void Bit(std::uint32_t bit) {
    // ORs the bit in above those already held, which works only because Flush clears current_.
    current_ = static_cast<std::uint8_t>(current_ | (bit << used_));
    if (++used_ == 8) Flush();
  }
  std::vector<std::uint8_t>& out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// The fixed Huffman code of a literal/length symbol (0..287).
void Symbol(BitWriter& bits, int symbol) {
  // Each range starts at its own base code: byte 65 becomes 0x30 + 65 = 0x71 in 8 bits, and symbol
  // 256 becomes seven zero bits.
  const auto s = static_cast<std::uint32_t>(symbol);
  if (symbol < 144) {
    bits.Code(0x30 + s, 8);
  } else if (symbol < 256) {
    bits.Code(0x190 + s - 144, 9);
  } else if (symbol < 280) {
    bits.Code(s - 256, 7);
  } else {
    bits.Code(0xC0 + s - 280, 8);
  }
}

// Entry l is the shortest length of symbol 257 + l, and kLengthExtra tells how many bits then pick
// the exact one: entry 8 covers 11 and 12 with one bit.
constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kMaxMatch = 258;
constexpr std::size_t kMaxDistance = 32768;

void Match(BitWriter& bits, int length, int distance) {
  // Searching down finds the largest base that fits: length 20 stops at l = 12 (base 19), giving
  // symbol 269 and the value 1 in two extra bits. The length must be at least 3, or the index runs
  // below zero.
  int l = 28;
  while (kLengthBase[static_cast<std::size_t>(l)] > length) --l;
  Symbol(bits, 257 + l);
  bits.Bits(static_cast<std::uint32_t>(length - kLengthBase[static_cast<std::size_t>(l)]),
            kLengthExtra[static_cast<std::size_t>(l)]);
  // The same search for distances, which must be at least 1: 10 gives code 6 (base 9) and the
  // value 1 in two extra bits.
  int d = 29;
  while (kDistanceBase[static_cast<std::size_t>(d)] > distance) --d;
  bits.Code(static_cast<std::uint32_t>(d), 5);
  bits.Bits(static_cast<std::uint32_t>(distance - kDistanceBase[static_cast<std::size_t>(d)]),
            kDistanceExtra[static_cast<std::size_t>(d)]);
}

// One fixed-Huffman block; at each byte the longer of the copies at the two distances, when
// it is 3 bytes or more, else the byte itself.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> data, std::size_t near,
                                  std::size_t far) {
  std::vector<std::uint8_t> out;
  BitWriter bits(out);
  bits.Bits(1, 1);  // the last block
  bits.Bits(1, 2);  // fixed codes
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t best = 0;
    std::size_t best_distance = 0;
    for (const std::size_t distance : {near, far}) {
      // A copy can't start before the data or reach back beyond the 32 KB window; such a distance
      // is passed over, not an error.
      if (distance == 0 || distance > i || distance > kMaxDistance) continue;
      const std::size_t limit = std::min<std::size_t>(kMaxMatch, data.size() - i);
      // The source may overlap the bytes being matched, so a run of equal bytes is one long copy
      // at distance 1.
      std::size_t length = 0;
      while (length < limit && data[i + length] == data[i + length - distance]) ++length;
      // On a tie the nearer distance stays, as it is tried first.
      if (length > best) {
        best = length;
        best_distance = distance;
      }
    }
    if (best >= 3) {
      Match(bits, static_cast<int>(best), static_cast<int>(best_distance));
      i += best;
    } else {
      Symbol(bits, data[i]);
      ++i;
    }
  }
  Symbol(bits, 256);  // end of block
  // Without this the last bits of the end symbol could be lost.
  bits.Flush();
  return out;
}

// Reducing at every step keeps both sums below 65521, so b fits the upper 16 bits. Empty data
// gives 1.
std::uint32_t Adler32(std::span<const std::uint8_t> data) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

std::uint32_t Crc32(std::span<const std::uint8_t> data) {
  // Built once, on the first call: each entry is the result of eight single-bit steps for one byte
  // value, so the loop below takes a whole byte at a time.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void BigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Chunk(std::vector<std::uint8_t>& png, const char (&type)[5],
           std::span<const std::uint8_t> data) {
  // The length counts the data alone, but the checksum starts at the type, hence start is taken
  // after the length is written.
  BigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  // Four characters only: the string's closing zero stays out.
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  BigEndian(png, Crc32(std::span(png).subspan(start)));
}

}  // namespace

// samples must hold at least width * height * channels bytes, as the rows are cut from it
// unchecked.
std::vector<std::uint8_t> EncodePng(int width, int height, PngColour colour,
                                    std::span<const std::uint8_t> samples) {
  const auto channels = static_cast<std::size_t>(colour);
  const std::size_t row = static_cast<std::size_t>(width) * channels;
  // Each row behind its filter byte (0: none).
  std::vector<std::uint8_t> raw;
  raw.reserve((row + 1) * static_cast<std::size_t>(height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    raw.push_back(0);
    const auto line = samples.subspan(y * row, row);
    raw.insert(raw.end(), line.begin(), line.end());
  }
  std::vector<std::uint8_t> zlib{0x78, 0x01};  // deflate, 32 KB window, no dictionary
  // One pixel back is channels bytes; the pixel above is row + 1 back because of the filter byte,
  // so 3841 for 1280 RGB pixels.
  const auto deflated = Deflate(raw, channels, row + 1);
  zlib.insert(zlib.end(), deflated.begin(), deflated.end());
  BigEndian(zlib, Adler32(raw));

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  BigEndian(header, static_cast<std::uint32_t>(width));
  BigEndian(header, static_cast<std::uint32_t>(height));
  // The enum's value is a byte count, so PNG's own colour number has to be mapped.
  const std::uint8_t colour_type = colour == PngColour::kGrey  ? 0
                                   : colour == PngColour::kRgb ? 2
                                                               : 6;
  header.insert(header.end(),
                {8, colour_type, 0, 0, 0});  // 8 bits, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", {});
  return png;
}

std::vector<std::uint8_t> ArgbSamples(std::span<const std::uint32_t> argb, PngColour colour) {
  std::vector<std::uint8_t> out;
  out.reserve(argb.size() * static_cast<std::size_t>(colour));
  for (const std::uint32_t pixel : argb) {
    // 0x80FF4020 gives FF 40 20, then 80 for kRgba.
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
  // Closes even after a short write, and reports a failure of either step.
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace marl
