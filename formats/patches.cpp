/*
 * Makes and applies patches in two formats: IPS, a list of writes at three-byte offsets, and BPS,
 * a list of actions guarded by three CRC-32s. Both makers walk the new file and split it into
 * stretches that equal the old file at the same place and stretches that do not. The appliers
 * build the result in a buffer of their own and hand it over only after the last check, so a
 * failed call leaves result as it was and says why in problem. Two further looks find an IPS write
 * outside a range and the source a BPS patch expects.
 */
#include "formats/patches.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "formats/crc32.h"
#include "formats/name_ending.h"

namespace marl::formats {
namespace {

// Taken from the table by position: the IPS form must stay first in kPatchForms and the BPS form
// second.
constexpr std::string_view kIpsMagic = kPatchForms[0].signature;
constexpr std::string_view kBpsMagic = kPatchForms[1].signature;
// A record's length is stored in two bytes, so a longer change has to be split.
constexpr std::size_t kIpsMaxRecord = 0xFFFF;
// A size past the largest game file in a patch is damage, or another file: not one to make.
constexpr std::uint64_t kMaxTarget = kGameFileLimit;

bool StartsWith(ByteView bytes, std::string_view magic) {
  return bytes.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin(),
                    [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string At(std::size_t offset) {
  return " at byte " + std::to_string(offset);
}

// Beat's numbers: seven bits a byte, the last byte marked by its top bit, each further byte
// counting from where the shorter numbers end (so every number has one spelling).
void PutNumber(Bytes& out, std::uint64_t value) {
  // Lowest seven bits go first. The decrement takes off what the shorter spellings already cover:
  // 127 is the one byte FF, and 128 becomes 00 80, not 00 81.
  for (;;) {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    if (value == 0) {
      out.push_back(static_cast<std::uint8_t>(0x80 | low));
      return;
    }
    out.push_back(low);
    --value;
  }
}

// Reads beat's numbers from `bytes` up to `end`, from position `at`.
class Reader {
 public:
  Reader(ByteView bytes, std::size_t at, std::size_t end) : bytes_(bytes), at_(at), end_(end) {}
  std::size_t at() const { return at_; }
  void Skip(std::size_t n) { at_ += n; }
  bool Number(std::uint64_t& value) {
    value = 0;
    std::uint64_t shift = 1;
    // Undoes PutNumber: for 00 80 the first byte adds 0 and then the step of 128, the second adds
    // 0 and ends the number. Nine bytes are the most taken, which keeps shift within 64 bits.
    // Running into end_, finding no marked byte or passing kMaxTarget all count as failure.
    for (int i = 0; i < 9; ++i) {
      if (at_ >= end_) return false;
      const std::uint8_t x = bytes_[at_++];
      value += (x & 0x7Fu) * shift;
      if (x & 0x80u) return value <= kMaxTarget;
      shift <<= 7;
      value += shift;
    }
    return false;
  }

 private:
  ByteView bytes_;
  std::size_t at_;
  std::size_t end_;
};

std::uint32_t LittleEndian32(ByteView bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void PutLittleEndian32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

bool MakeIps(ByteView old_file, ByteView new_file, Bytes& patch, Problem& problem) {
  if (new_file.size() < old_file.size()) {
    problem = {
        "is shorter than the old file: an IPS patch only writes bytes, so NEW must be at "
        "least as long as OLD (a BPS patch has no such limit)"};
    return false;
  }
  if (new_file.size() > kIpsOffsetLimit) {
    problem = {"is longer than 16 MiB, the most an IPS patch reaches"};
    return false;
  }
  Bytes out(kIpsMagic.begin(), kIpsMagic.end());
  // Bytes past the old file's end count as changed even when they are zero, so the records also
  // carry the new file's full length.
  auto differs = [&](std::size_t i) { return i >= old_file.size() || old_file[i] != new_file[i]; };
  for (std::size_t i = 0; i < new_file.size();) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    // A record at the offset that spells "EOF" would end the patch: start it a byte early.
    std::size_t start = i == kIpsEof ? i - 1 : i;
    // Scanning goes on from i, but the length is measured from start, so a byte taken in early
    // counts towards the limit. That byte comes from the new file, so writing it again does no
    // harm. A change of 70000 bytes at offset 0 becomes records of 65535 and 4465 bytes.
    std::size_t end = i;
    while (end < new_file.size() && end - start < kIpsMaxRecord && differs(end)) ++end;
    out.push_back(static_cast<std::uint8_t>(start >> 16));
    out.push_back(static_cast<std::uint8_t>(start >> 8));
    out.push_back(static_cast<std::uint8_t>(start));
    const std::size_t length = end - start;
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), new_file.begin() + static_cast<std::ptrdiff_t>(start),
               new_file.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  out.insert(out.end(), {'E', 'O', 'F'});
  patch = std::move(out);
  return true;
}

bool ApplyIps(ByteView patch, ByteView old_file, Bytes& result, Problem& problem) {
  if (!StartsWith(patch, kIpsMagic)) {
    problem = {"is not an IPS patch (no \"PATCH\" at its start)"};
    return false;
  }
  // Records are laid over a copy of the old file in patch order, so where two overlap the later
  // one wins.
  Bytes out(old_file.begin(), old_file.end());
  std::size_t at = kIpsMagic.size();
  // Here at never passes the patch's end, so the subtraction can't wrap; each step forward is
  // checked before it is taken.
  auto need = [&](std::size_t n, const char* what) {
    if (patch.size() - at >= n) return true;
    problem = {"is cut short: " + std::string(what) + At(at) + " runs past its end"};
    return false;
  };
  for (;;) {
    if (patch.size() - at < 3) {
      problem = {"is cut short: it ends" + At(patch.size()) + " without \"EOF\""};
      return false;
    }
    const std::size_t offset = static_cast<std::size_t>(patch[at]) << 16 |
                               static_cast<std::size_t>(patch[at + 1]) << 8 | patch[at + 2];
    if (offset == kIpsEof) {
      at += 3;
      break;
    }
    const std::size_t record = at;
    at += 3;
    if (!need(2, "the record")) return false;
    std::size_t length = static_cast<std::size_t>(patch[at]) << 8 | patch[at + 1];
    at += 2;
    if (length == 0) {  // a run of one byte
      if (!need(3, "the run record")) return false;
      length = static_cast<std::size_t>(patch[at]) << 8 | patch[at + 1];
      const std::uint8_t value = patch[at + 2];
      at += 3;
      if (length == 0) {
        problem = {"has a run of no bytes" + At(record)};
        return false;
      }
      // A write past the end grows the result, and the gap is filled with zeros: with 10 bytes so
      // far, a run of 4 at offset 16 makes 20 bytes, of which 10 to 15 are zero.
      if (out.size() < offset + length) out.resize(offset + length);
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(offset), length, value);
    } else {
      if (patch.size() - at < length) {
        problem = {"is cut short: the record" + At(record) + " runs past its end"};
        return false;
      }
      if (out.size() < offset + length) out.resize(offset + length);
      std::copy_n(patch.begin() + static_cast<std::ptrdiff_t>(at), length,
                  out.begin() + static_cast<std::ptrdiff_t>(offset));
      at += length;
    }
  }
  const std::size_t rest = patch.size() - at;
  if (rest == 3) {  // the result's length
    const std::size_t size = static_cast<std::size_t>(patch[at]) << 16 |
                             static_cast<std::size_t>(patch[at + 1]) << 8 | patch[at + 2];
    // The trailing length can only cut the result; one larger than what the records made is
    // ignored.
    if (size < out.size()) out.resize(size);
  } else if (rest != 0) {
    problem = {"has " + std::to_string(rest) + " stray bytes after \"EOF\""};
    return false;
  }
  result = std::move(out);
  return true;
}

Bytes MakeBps(ByteView old_file, ByteView new_file) {
  Bytes out(kBpsMagic.begin(), kBpsMagic.end());
  PutNumber(out, old_file.size());
  PutNumber(out, new_file.size());
  PutNumber(out, 0);  // no metadata
  // False past the old file's end, so added bytes are carried in the patch and no source read
  // reaches beyond the source.
  auto same = [&](std::size_t i) { return i < old_file.size() && old_file[i] == new_file[i]; };
  for (std::size_t i = 0; i < new_file.size();) {
    const bool from_source = same(i);
    std::size_t end = i;
    while (end < new_file.size() && same(end) == from_source) ++end;
    // The low two bits hold the kind and the rest the length less one, as no action is empty: 5
    // unchanged bytes give 16, and 3 changed bytes give 9 followed by those bytes.
    PutNumber(out, ((end - i - 1) << 2) | (from_source ? 0u : 1u));
    if (!from_source)
      out.insert(out.end(), new_file.begin() + static_cast<std::ptrdiff_t>(i),
                 new_file.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  PutLittleEndian32(out, Crc32(old_file));
  PutLittleEndian32(out, Crc32(new_file));
  // Has to come last, since it covers all before it, the other two checksums included.
  PutLittleEndian32(out, Crc32(out));
  return out;
}

bool ApplyBps(ByteView patch, ByteView old_file, Bytes& result, Problem& problem) {
  if (!StartsWith(patch, kBpsMagic)) {
    problem = {"is not a BPS patch (no \"BPS1\" at its start)"};
    return false;
  }
  // The least possible is the signature, three numbers of one byte and three checksums of four.
  // Passing this also keeps the subtractions below from wrapping.
  if (patch.size() < kBpsMagic.size() + 3 + 12) {
    problem = {"is cut short: too small for a BPS patch"};
    return false;
  }
  // Tested before anything is parsed, so a damaged patch is reported as damaged and not as one
  // made for another file.
  if (Crc32(patch.first(patch.size() - 4)) != LittleEndian32(patch, patch.size() - 4)) {
    problem = {"is damaged or cut short: its own CRC-32 does not match"};
    return false;
  }
  // The last 12 bytes are the checksums of source, target and patch, in that order; the reader
  // stops before them so they are never read as actions.
  const std::size_t end = patch.size() - 12;
  Reader in(patch, kBpsMagic.size(), end);
  std::uint64_t source_size = 0;
  std::uint64_t target_size = 0;
  std::uint64_t metadata_size = 0;
  if (!in.Number(source_size) || !in.Number(target_size) || !in.Number(metadata_size) ||
      metadata_size > end - in.at()) {
    problem = {"is damaged: its header does not read"};
    return false;
  }
  in.Skip(static_cast<std::size_t>(metadata_size));
  const std::uint32_t source_crc = LittleEndian32(patch, end);
  const std::uint32_t target_crc = LittleEndian32(patch, end + 4);
  const std::uint32_t old_crc = Crc32(old_file);
  if (source_size != old_file.size() || source_crc != old_crc) {
    problem = {"was made for another file: its source is " + std::to_string(source_size) +
               " bytes with CRC-32 " + Hex(source_crc) + ", this one is " +
               std::to_string(old_file.size()) + " bytes with CRC-32 " + Hex(old_crc)};
    return false;
  }
  Bytes out;
  // Number has already refused sizes above kMaxTarget, which bounds this allocation.
  out.reserve(static_cast<std::size_t>(target_size));
  // Both positions last from one action to the next: a copy's step counts from where the previous
  // copy of its kind ended.
  std::size_t source_relative = 0;
  std::size_t target_relative = 0;
  const auto damaged = [&](const char* what) {
    problem = {"is damaged: " + std::string(what) + At(in.at())};
    return false;
  };
  while (in.at() < end) {
    std::uint64_t data = 0;
    if (!in.Number(data)) return damaged("an action does not read");
    const std::uint64_t length = (data >> 2) + 1;
    // This check keeps out.size() at or below target_size, so the difference never wraps.
    if (length > target_size - out.size()) return damaged("an action runs past the target's end");
    const auto n = static_cast<std::size_t>(length);
    switch (data & 3) {
      case 0:  // source read: the source's bytes at the same place
        if (out.size() + n > old_file.size()) return damaged("a source read runs past the source");
        out.insert(out.end(), old_file.begin() + static_cast<std::ptrdiff_t>(out.size()),
                   old_file.begin() + static_cast<std::ptrdiff_t>(out.size() + n));
        break;
      case 1:  // target read: bytes from the patch
        if (end - in.at() < n) return damaged("a target read runs past the patch");
        out.insert(out.end(), patch.begin() + static_cast<std::ptrdiff_t>(in.at()),
                   patch.begin() + static_cast<std::ptrdiff_t>(in.at() + n));
        in.Skip(n);
        break;
      default: {  // source copy, target copy: from a place moved by a signed step
        std::uint64_t offset = 0;
        if (!in.Number(offset)) return damaged("a copy's offset does not read");
        const bool target = (data & 3) == 3;
        std::size_t& relative = target ? target_relative : source_relative;
        // The lowest bit is the sign and the rest the distance: 6 moves forward 3, 7 moves back 3.
        const auto step = static_cast<std::size_t>(offset >> 1);
        if (offset & 1) {
          if (step > relative) return damaged("a copy starts before the file");
          relative -= step;
        } else {
          relative += step;
        }
        if (target) {
          if (relative >= out.size()) return damaged("a target copy starts past what is written");
          // Copied byte by byte because the copy may run into bytes it has just written: with "ab"
          // written, a copy of 5 from position 0 appends "ababa". A block copy would need all 5 to
          // exist beforehand.
          for (std::size_t k = 0; k < n; ++k) out.push_back(out[relative++]);
        } else {
          // The position is compared first, so that the subtraction after it can't wrap.
          if (relative > old_file.size() || n > old_file.size() - relative)
            return damaged("a source copy runs past the source");
          out.insert(out.end(), old_file.begin() + static_cast<std::ptrdiff_t>(relative),
                     old_file.begin() + static_cast<std::ptrdiff_t>(relative + n));
          relative += n;
        }
      }
    }
  }
  // The actions can end early without any one of them failing, so the total is checked too.
  if (out.size() != target_size) {
    problem = {"is damaged: it makes " + std::to_string(out.size()) + " bytes of the " +
               std::to_string(target_size) + " it promises"};
    return false;
  }
  if (Crc32(out) != target_crc) {
    problem = {"is damaged: the result's CRC-32 does not match"};
    return false;
  }
  result = std::move(out);
  return true;
}

// Goes by the file's name alone, where PatchFormOf goes by the bytes; both give a pointer into
// kPatchForms, or null when no form fits.
const PatchForm* PatchFormNamed(std::string_view name) {
  for (const PatchForm& form : kPatchForms)
    if (EndsIn(name, form.extension)) return &form;
  return nullptr;
}

const PatchForm* PatchFormOf(ByteView patch) {
  for (const PatchForm& form : kPatchForms)
    if (Spells(patch, 0, form.signature)) return &form;
  return nullptr;
}

// Walks the records without applying them and gives the first offending offset in patch order, not
// the lowest. The patch must already be known to start with the IPS signature, as the walk begins
// right behind it. A patch cut short ends the walk with no finding of its own; ApplyIps is what
// reports that.
std::optional<std::size_t> IpsWriteOutside(ByteView patch, std::size_t begin, std::size_t end) {
  std::size_t at = kIpsMagic.size();
  const auto number = [&](std::size_t n) {
    std::size_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value << 8 | patch[at + i];
    at += n;
    return value;
  };
  while (patch.size() - at >= 3) {
    const std::size_t offset = number(3);
    if (offset == kIpsEof) {
      if (patch.size() - at == 3) return number(3);  // the cut, wherever it ends the result
      return std::nullopt;
    }
    if (patch.size() - at < 2) return std::nullopt;
    std::size_t length = number(2);
    if (length == 0) {
      if (patch.size() - at < 3) return std::nullopt;
      length = number(2);
      at += 1;
    } else {
      // Held to the patch's end, so that the loop's subtraction can't wrap after a record that is
      // cut short.
      at += std::min(length, patch.size() - at);
    }
    if (offset < begin) return offset;
    // Gives the first byte outside: with the range 100 to 200, a record of 20 bytes at 190 gives
    // 200, and one at 250 gives 250.
    if (offset + length > end) return std::max(offset, end);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> BpsSourceCrc(ByteView patch) {
  // The size is tested before the checksum is read, so the offsets counted back from the end stay
  // inside the patch.
  if (!StartsWith(patch, kBpsMagic) || patch.size() < kBpsMagic.size() + 3 + 12 ||
      Crc32(patch.first(patch.size() - 4)) != LittleEndian32(patch, patch.size() - 4))
    return std::nullopt;
  return LittleEndian32(patch, patch.size() - 12);
}

bool ApplyPatch(ByteView patch, ByteView old_file, Bytes& result, Problem& problem) {
  if (StartsWith(patch, kIpsMagic)) return ApplyIps(patch, old_file, result, problem);
  if (StartsWith(patch, kBpsMagic)) return ApplyBps(patch, old_file, result, problem);
  problem = {"is neither an IPS patch (\"PATCH\") nor a BPS patch (\"BPS1\")"};
  return false;
}

}  // namespace marl::formats
