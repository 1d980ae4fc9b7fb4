// The terrain's forms outside a game file, in one table: the name's ending (and the bytes its
// files start with) that tells each, the most bytes a file of it may hold, its reader and its
// writer. marlterrain, the page and the tests find a form through the table, never by name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "formats/bytes.h"
#include "formats/game_terrain.h"
#include "formats/problem.h"

namespace marl::formats {

// What a reader takes: a file's bytes, or for a picture its pixels as the caller decoded them
// (8-bit RGBA, rows from the top) with its size.
struct TerrainInput {
  ByteView bytes;
  int width = 0;
  int height = 0;
};

struct TerrainForm {
  std::string_view extension;   // in small letters, with its dot
  std::string_view what;        // for messages, as "orig.png is a PNG picture"
  std::string_view signature;   // the bytes every file of the form starts with, if any
  std::string_view media_type;  // for the page's downloads
  std::uint64_t most_bytes;     // a larger file is refused before it is read
  bool picture;                 // read from its decoded pixels
  bool (*read)(const TerrainInput& input, Block& block, Problem& problem);
  Bytes (*write)(const Block& block);
};

// Text and pictures: far more than any terrain needs, little enough to hold in memory.
inline constexpr std::uint64_t kLargeFormLimit = std::uint64_t{16} << 20;

// The forms, in the order messages name them.
std::span<const TerrainForm> TerrainForms();
// The form a file's name ends in, in any case; null for none.
const TerrainForm* FormNamed(std::string_view name);
// ".png, .csv or .ter", for messages.
std::string FormEndings();

// False (and `problem`) when a file of `size` bytes is larger than its form may hold.
bool CheckFileSize(const TerrainForm& form, std::uint64_t size, Problem& problem);

// A picture's first bytes (its signature and header, 24 bytes) give its size: one that is not
// the profile's is refused before it is decoded. Bytes that are no PNG's are left to the
// decoder to name.
bool CheckPictureHead(ByteView head, Problem& problem);
inline constexpr std::size_t kPictureHeadSize = 24;

// The raw form: exactly the block's bytes.
Bytes TerBytes(const Block& block);
bool ReadTer(ByteView bytes, Block& block, Problem& problem);

}  // namespace marl::formats
