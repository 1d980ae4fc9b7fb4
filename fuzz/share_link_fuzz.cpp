// Any text as a link of a terrain, opened on a game file; and any bytes as a terrain and a
// copy's name, made into a link that must open to the same copy under the same name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/copy_names.h"
#include "formats/game_file.h"
#include "formats/share_link.h"

namespace {

using marl::formats::Bytes;

const Bytes& Game() {
  static const Bytes game = [] {
    Bytes bytes(marl::kTerrainBlockEnd + 100);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
  }();
  return game;
}

// Whether `copy` is the game file but for its terrain block.
bool OnlyTerrainDiffers(const Bytes& copy) {
  const Bytes& game = Game();
  if (copy.size() != game.size()) return false;
  for (std::size_t i = 0; i < game.size(); ++i)
    if (copy[i] != game[i] && (i < marl::kTerrainBlockOffset || i >= marl::kTerrainBlockEnd))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  marl::formats::TerrainLink link;
  marl::formats::Problem problem;
  Bytes copy;
  if (marl::formats::ReadLink(text, link, problem)) {
    if (!marl::formats::IsCopyStem(link.name) ||
        link.patch.size() > marl::formats::kMostLinkFragment * 3 / 4)
      __builtin_trap();  // a name no prompt takes, or a patch past the fragment's cap
    if (marl::formats::OpenLink(link, Game(), copy, problem) && !OnlyTerrainDiffers(copy))
      __builtin_trap();
  }

  // The bytes as the copy's terrain (the game's where they end) and, from the rest, its name.
  Bytes made = Game();
  std::copy_n(data, std::min<std::size_t>(size, marl::kColumns),
              made.begin() + static_cast<std::ptrdiff_t>(marl::kTerrainBlockOffset));
  std::string name =
      marl::formats::CopyStem(text.substr(std::min<std::size_t>(size, marl::kColumns)));
  if (name.empty()) name = "x";
  if (!marl::formats::IsCopyStem(name)) __builtin_trap();
  std::string fragment;
  if (!marl::formats::MakeLink(Game(), made, name, fragment, problem) ||
      fragment.size() > marl::formats::kMostLinkFragment ||
      !marl::formats::ReadLink("https://example.org/page" + fragment, link, problem) ||
      link.name != name || !marl::formats::OpenLink(link, Game(), copy, problem) || copy != made)
    __builtin_trap();
  return 0;
}
