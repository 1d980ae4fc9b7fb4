// The game file and where its terrain lies: one height byte a column, in a block at a fixed
// byte of the program file.
#pragma once

#include <cstdint>
#include <string_view>

namespace marl {

inline constexpr std::string_view kGameFile = "vandrel2.exe";
inline constexpr std::int64_t kTerrainBlockOffset = 42563;
inline constexpr int kColumns = 3000;

}  // namespace marl
