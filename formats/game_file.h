// The game file and where its terrain lies: one height byte a column, in a block at a fixed
// byte of the program file. Everything that knows the game (the editor, the tools, the forms
// and, through the forms' module, the page) takes these from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marl {

inline constexpr std::string_view kGameFile = "vandrel2.exe";
inline constexpr int kColumns = 3000;
inline constexpr std::size_t kTerrainBlockOffset = 42563;
inline constexpr std::size_t kTerrainBlockEnd = kTerrainBlockOffset + kColumns;
// Far more than the game's own file: a larger one is not taken for a copy of it.
inline constexpr std::uint64_t kGameFileLimit = std::uint64_t{64} << 20;

}  // namespace marl
