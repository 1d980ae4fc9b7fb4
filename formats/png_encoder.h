// A small PNG writer for 8-bit greyscale pictures: one IDAT of a zlib stream compressed with
// deflate's fixed codes, finding repeats of the byte before and of the row above.
#pragma once

#include "formats/terrain_forms.h"

namespace marl::formats {

// `pixels` holds width x height grey samples, row by row from the top.
Bytes EncodeGreyPng(int width, int height, ByteView pixels);

}  // namespace marl::formats
