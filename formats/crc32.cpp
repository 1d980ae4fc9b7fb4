/*
 * Computes CRC-32 a byte at a time through a table built at compile time.
 */
#include "formats/crc32.h"

#include <array>

namespace marl::formats {
namespace {

constexpr std::array<std::uint32_t, 256> kTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

}  // namespace

std::uint32_t Crc32(ByteView bytes, std::uint32_t crc) {
  // Undoes the closing inversion of an earlier run, so its register carries on; empty input
  // returns crc as given.
  crc = ~crc;
  for (const std::uint8_t b : bytes) crc = kTable[(crc ^ b) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

}  // namespace marl::formats
