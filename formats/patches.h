// Patches that turn one file into another: IPS (the classic "PATCH" ... "EOF" records) and BPS
// (the beat format "BPS1" with CRC-32s of source, target and patch).
#pragma once

#include <cstdint>
#include <optional>

#include "formats/bytes.h"
#include "formats/problem.h"

namespace marl::formats {

enum class PatchKind { kIps, kBps };

inline constexpr std::size_t kIpsOffsetLimit = std::size_t{1} << 24;  // offsets are 3 bytes
inline constexpr std::uint32_t kIpsEof = 0x454F46;                    // "EOF" as an offset

// IPS: NEW must be at least as long as OLD and end below 16 MiB. No record starts at the
// offset that spells "EOF".
bool MakeIps(ByteView old_file, ByteView new_file, Bytes& patch, Problem& problem);
// Records, RLE records and the 3-byte length after "EOF" that cuts the result short.
bool ApplyIps(ByteView patch, ByteView old_file, Bytes& result, Problem& problem);

// BPS: no metadata; the target is made of source-read and target-read actions.
Bytes MakeBps(ByteView old_file, ByteView new_file);
// All four actions. A patch made for another source (its size or CRC-32) is refused.
bool ApplyBps(ByteView patch, ByteView old_file, Bytes& result, Problem& problem);

// The CRC-32 of the file a BPS patch was made for; nothing when the patch is not whole (its
// own CRC-32 does not match).
std::optional<std::uint32_t> BpsSourceCrc(ByteView patch);

// Either kind, told by its first bytes.
bool ApplyPatch(ByteView patch, ByteView old_file, Bytes& result, Problem& problem);

}  // namespace marl::formats
