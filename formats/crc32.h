// CRC-32 as PNG, ZIP and BPS patches use it (polynomial 0xEDB88320, reflected, inverted).
#pragma once

#include <cstdint>

#include "formats/bytes.h"

namespace marl::formats {

// `crc` continues an earlier run: Crc32(b, Crc32(a)) is the CRC of a followed by b.
std::uint32_t Crc32(ByteView bytes, std::uint32_t crc = 0);

}  // namespace marl::formats
