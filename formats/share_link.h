// A terrain shared as a link: "#bps1=<a BPS patch of the copy against the game file, in
// base64url without padding>&name=<the copy's stem>", after a page's address or alone. Made
// and read here for marlterrain and the page alike; a link carries a terrain and nothing
// else of the game, so its copy differs from the game file in the terrain block alone.
#pragma once

#include <string>
#include <string_view>

#include "formats/bytes.h"
#include "formats/problem.h"

namespace marl::formats {

// What marks a text as a link: a whole address, a bare fragment or text around either.
inline constexpr std::string_view kLinkMark = "#bps1=";
// The most bytes a link's patch holds: more than any terrain's changes need (about 4,500 at
// worst, every other column changed).
inline constexpr std::size_t kMostLinkPatch = 6000;
// The most characters of a link's fragment, from its '#': the patch in base64url, the name
// with each of its characters escaped, and the parts' names.
inline constexpr std::size_t kMostLinkFragment = 8192;

struct TerrainLink {
  Bytes patch;
  std::string name;  // the copy's stem (formats/copy_names.h)
};

bool HoldsLink(std::string_view text);

// Reads the link in `text`: from "#bps1=" (or a "bps1=" at its start) to the first character
// no address holds. False, with a sentence for the user, when it is no link of a terrain.
bool ReadLink(std::string_view text, TerrainLink& link, Problem& problem);

// The copy of `game` that the link makes: refused, with a sentence, when the link was made
// for another game file (its patch's CRC-32s), is damaged, or changes anything but the
// terrain block.
bool OpenLink(const TerrainLink& link, ByteView game, Bytes& copy, Problem& problem);

// The fragment, from its '#', of a link from `game` to `copy` named `name` (a copy's stem).
// False when `copy` differs from `game` in anything but the terrain block; the problem then
// is said of the copy.
bool MakeLink(ByteView game, ByteView copy, std::string_view name, std::string& fragment,
              Problem& problem);

}  // namespace marl::formats
