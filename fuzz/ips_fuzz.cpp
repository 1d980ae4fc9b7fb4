// Any bytes as an IPS patch of a small file; and a patch made between that file and the
// bytes gives the bytes back.
#include <cstddef>
#include <cstdint>

#include "formats/patches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marl::formats::Bytes old_file(64);
  for (std::size_t i = 0; i < old_file.size(); ++i) old_file[i] = static_cast<std::uint8_t>(i * 7);
  marl::formats::Bytes result;
  marl::formats::Problem problem;
  marl::formats::ApplyIps({data, size}, old_file, result, problem);
  if (size >= old_file.size()) {
    marl::formats::Bytes patch;
    const marl::formats::ByteView target(data, size);
    if (!marl::formats::MakeIps(old_file, target, patch, problem) ||
        !marl::formats::ApplyIps(patch, old_file, result, problem) ||
        result != marl::formats::Bytes(data, data + size))
      __builtin_trap();
  }
  return 0;
}
