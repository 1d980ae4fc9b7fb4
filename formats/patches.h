// Patches that turn one file into another: IPS (the classic "PATCH" ... "EOF" records) and BPS
// (the beat format "BPS1" with CRC-32s of source, target and patch).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/bytes.h"
#include "formats/game_file.h"
#include "formats/problem.h"

namespace marl::formats {

enum class PatchKind { kIps, kBps };

inline constexpr std::size_t kIpsOffsetLimit = std::size_t{1} << 24;  // offsets are 3 bytes
inline constexpr std::uint32_t kIpsEof = 0x454F46;                    // "EOF" as an offset

// The patches' forms: the name's ending, the bytes a patch starts with, and the most bytes a
// patch file may hold, by what it may build: IPS writes below 16 MiB (its records' heads
// besides), BPS a target no larger than a game file (its actions' numbers besides).
struct PatchForm {
  std::string_view extension;  // in small letters, with its dot
  std::string_view what;       // for messages
  std::string_view signature;
  PatchKind kind;
  std::uint64_t most_bytes;
};
inline constexpr std::array<PatchForm, 2> kPatchForms = {{
    {".ips", "an IPS patch", "PATCH", PatchKind::kIps, 2 * std::uint64_t{kIpsOffsetLimit}},
    {".bps", "a BPS patch", "BPS1", PatchKind::kBps, 2 * kGameFileLimit},
}};
// The form a file's name ends in, in any case; null for none.
const PatchForm* PatchFormNamed(std::string_view name);
// The form a patch's first bytes tell; null for none.
const PatchForm* PatchFormOf(ByteView patch);

// IPS: NEW must be at least as long as OLD and end below 16 MiB. No record starts at the
// offset that spells "EOF".
bool MakeIps(ByteView old_file, ByteView new_file, Bytes& patch, Problem& problem);
// Records, RLE records and the 3-byte length after "EOF" that cuts the result short.
bool ApplyIps(ByteView patch, ByteView old_file, Bytes& result, Problem& problem);

// BPS: no metadata; the target is made of source-read and target-read actions.
Bytes MakeBps(ByteView old_file, ByteView new_file);
// All four actions. A patch made for another source (its size or CRC-32) is refused.
bool ApplyBps(ByteView patch, ByteView old_file, Bytes& result, Problem& problem);

// The first byte outside [begin, end) that an IPS patch ApplyIps takes writes, or where its
// cut ends the result; nothing when it writes inside alone.
std::optional<std::size_t> IpsWriteOutside(ByteView patch, std::size_t begin, std::size_t end);
// The CRC-32 of the file a BPS patch was made for; nothing when the patch is not whole (its
// own CRC-32 does not match).
std::optional<std::uint32_t> BpsSourceCrc(ByteView patch);

// Either kind, told by its first bytes.
bool ApplyPatch(ByteView patch, ByteView old_file, Bytes& result, Problem& problem);

}  // namespace marl::formats
