#include "editor/terrain.h"

#include <algorithm>
#include <array>

#include "platform/errors.h"
#include "platform/files.h"

namespace marl {

void LoadTerrain(std::string_view name, HeightArray& heights) {
  std::array<std::uint8_t, kColumns> block;
  block.fill(0);  // bytes at or past the end of the file read as 0
  DosFile file(name, FileAccess::kRead);
  file.Seek(static_cast<std::int64_t>(kTerrainBlockOffset) + 1);
  file.Read(block);
  file.Close();
  std::copy(block.begin(), block.end(), heights.begin());
}

void SaveTerrain(std::string_view name, const HeightArray& heights) {
  std::array<std::uint8_t, kColumns> block;
  DosFile file(name, FileAccess::kWrite);
  file.Seek(static_cast<std::int64_t>(kTerrainBlockOffset) + 1);
  // Columns up to the first height that does not fit a byte are written; that one is refused.
  const auto bad =
      std::find_if(heights.begin(), heights.end(), [](std::int16_t h) { return h < 0 || h > 255; });
  const auto count = static_cast<std::size_t>(bad - heights.begin());
  std::transform(heights.begin(), bad, block.begin(),
                 [](std::int16_t h) { return static_cast<std::uint8_t>(h); });
  file.Write(std::span<const std::uint8_t>(block.data(), count));
  if (bad != heights.end()) {
    file.Close();
    RaiseError(kIllegalFunctionCall);
  }
  file.Close();
}

}  // namespace marl
