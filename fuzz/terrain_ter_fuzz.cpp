// Any bytes as a raw terrain, and as a game file to take a terrain into.
#include <cstddef>
#include <cstdint>

#include "formats/terrain_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const marl::formats::ByteView bytes(data, size);
  marl::formats::Block block{};
  marl::formats::Problem problem;
  if (marl::formats::ReadTer(bytes, block, problem) &&
      marl::formats::TerBytes(block) != marl::formats::Bytes(data, data + size))
    __builtin_trap();
  const marl::formats::Block from_game = marl::formats::BlockOf(bytes);
  marl::formats::Bytes game(data, data + size);
  if (marl::formats::PutBlock(game, from_game, problem) &&
      game != marl::formats::Bytes(data, data + size))
    __builtin_trap();  // a game file's own terrain put back changes nothing
  return 0;
}
