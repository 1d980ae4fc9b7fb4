// A zlib stream of our own making, so that what the programs write compresses the same on
// every build: deflate with a search for the longest match in the last 32 KiB (hash chains,
// a lazy look one byte on), and each block in whichever of dynamic Huffman codes, the fixed
// codes or stored bytes is shortest.
#pragma once

#include "formats/bytes.h"

namespace marl::formats {

// `data` as a zlib stream (RFC 1950 around RFC 1951), with its Adler-32.
Bytes ZlibCompress(ByteView data);

}  // namespace marl::formats
