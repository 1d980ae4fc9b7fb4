// The files marlterrain's commands read and write by what they hold: a terrain in one of its
// forms, and copies of the game, each checked as the forms' table and the game's rules say.
#pragma once

#include <string>
#include <vector>

#include "formats/bytes.h"
#include "formats/game_terrain.h"
#include "formats/terrain_forms.h"
#include "marlterrain/files.h"

namespace marl::terrain {

struct Options {
  bool force = false;     // OUT may be replaced
  bool any_game = false;  // GAME and OLD may be any file; IPS records may write anywhere
};

// The form a terrain file's name gives; `what` starts the message of a wrong command line.
const formats::TerrainForm& FormOf(const Arg& file, const std::string& what);
// A terrain file, refused by its size before it is read.
formats::Block ReadTerrain(const Arg& in);

// GAME's terrain, reading no further than its block's end.
formats::Block ReadGameTerrain(const Arg& game, const Options& options);
// A whole game file, refused unread over the most a game file may be.
formats::Bytes ReadGame(const Arg& game, const Options& options);
// OUT for a game: a name of a terrain's or a patch's form is refused.
void CheckGameName(const Arg& out);
// GAME with `block` in its terrain, to OUT: copied in pieces, holding little of it at once.
void WriteGameWith(const Arg& game, const formats::Block& block, const Arg& out,
                   const std::vector<const Arg*>& inputs, const Options& options);

}  // namespace marl::terrain
