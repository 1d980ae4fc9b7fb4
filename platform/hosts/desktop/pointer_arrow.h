// The pointer of the graphics modes: an arrow with its hot spot at the top left, drawn over the
// picture in picture pixels. 'X' outline (black), '#' fill (white), '.' the picture shows.
#pragma once

#include <array>

namespace marl {

inline constexpr int kArrowWidth = 11;
inline constexpr int kArrowHeight = 16;
// clang-format off
inline constexpr std::array<const char*, kArrowHeight> kArrow = {
    "X..........",
    "XX.........",
    "X#X........",
    "X##X.......",
    "X###X......",
    "X####X.....",
    "X#####X....",
    "X######X...",
    "X#######X..",
    "X########X.",
    "X#####XXXXX",
    "X##X##X....",
    "X#X.X##X...",
    "XX...X##X..",
    "X....X##X..",
    ".....XXXX..",
};
// clang-format on

}  // namespace marl
