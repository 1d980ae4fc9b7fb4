// Any bytes as a BPS patch of a small file. The patch's own CRC-32 and its source's are set
// right first, so that the actions are read rather than refused at the door; and a patch
// made between that file and the bytes gives the bytes back.
#include <cstddef>
#include <cstdint>

#include "formats/crc32.h"
#include "formats/patches.h"

namespace {

void PutLittleEndian32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marl::formats::Bytes old_file(64);
  for (std::size_t i = 0; i < old_file.size(); ++i) old_file[i] = static_cast<std::uint8_t>(i * 7);
  marl::formats::Bytes patch(data, data + size);
  if (patch.size() >= 16) {
    PutLittleEndian32(&patch[patch.size() - 12], marl::formats::Crc32(old_file));
    PutLittleEndian32(&patch[patch.size() - 4],
                      marl::formats::Crc32(marl::formats::ByteView(patch).first(patch.size() - 4)));
  }
  marl::formats::Bytes result;
  marl::formats::Problem problem;
  marl::formats::ApplyBps(patch, old_file, result, problem);
  marl::formats::ApplyBps({data, size}, old_file, result, problem);
  const marl::formats::Bytes made = marl::formats::MakeBps(old_file, {data, size});
  if (!marl::formats::ApplyBps(made, old_file, result, problem) ||
      result != marl::formats::Bytes(data, data + size))
    __builtin_trap();
  return 0;
}
