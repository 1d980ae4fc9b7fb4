// The program's icon: a hill profile of the terrain under an EGA sky, drawn at any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace marl {

// `size` x `size` pixels, rows top to bottom, each 0xAARRGGBB.
std::vector<std::uint32_t> DrawIcon(int size);

// The same picture as shapes, for any size: an SVG document.
std::string IconSvg();

}  // namespace marl
