// The program's icon: a hill profile of the terrain under an EGA sky, drawn at any size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace marl {

// `size` x `size` pixels, rows top to bottom, each 0xAARRGGBB. Without its frame the picture
// fills the square to its edges, for a launcher that cuts its own shape out of it.
enum class IconFrame { kFramed, kFullBleed };
std::vector<std::uint32_t> DrawIcon(int size, IconFrame frame = IconFrame::kFramed);

// The same picture as shapes, for any size: an SVG document.
std::string IconSvg();

}  // namespace marl
