// The game file and the copies read at F3, any size and any bytes: a regular file always
// gives its terrain block, with 0 for the bytes past its end.
#include <cstdint>
#include <cstdio>

#include "editor/terrain.h"
#include "formats/game_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"

using marl::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marl::fuzz::WorkFolder();
  std::FILE* file = std::fopen("copy.exe", "wb");
  Check(file != nullptr, "the input can be written");
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  marl::HeightArray heights;
  heights.fill(-1);
  int error = 0;
  try {
    marl::LoadTerrain("COPY.EXE", heights);
  } catch (const marl::RuntimeError& e) {
    error = e.number;
  }
  Check(error == 0, "a regular file loads", std::to_string(error));
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(marl::kTerrainBlockOffset) + i;
    const int expected = at < size ? data[at] : 0;
    Check(heights[i] == expected, "each height is its byte of the block, 0 past the end",
          std::to_string(i));
  }
  return 0;
}
