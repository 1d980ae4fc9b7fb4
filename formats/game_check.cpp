/*
 * Decides whether a file may be taken for a copy of the game, from its first bytes and its size.
 * Known picture and patch signatures are tried before the length, so a small picture is refused as
 * a picture and not as too short.
 */
#include "formats/game_check.h"

#include <string>

#include "formats/game_file.h"
#include "formats/patches.h"
#include "formats/terrain_forms.h"

namespace marl::formats {

bool CheckGame(ByteView head, std::uint64_t size, Problem& problem) {
  const auto refuse = [&](std::string_view what) {
    problem = {"is " + std::string(what) + ", not a game file (--any-game reads it anyway)"};
    return false;
  };
  // A form with no signature can't be told by its first bytes, so it is passed over here.
  for (const TerrainForm& form : TerrainForms())
    if (!form.signature.empty() && Spells(head, 0, form.signature)) return refuse(form.what);
  for (const PatchForm& form : kPatchForms)
    if (Spells(head, 0, form.signature)) return refuse(form.what);
  if (size < kTerrainBlockEnd) {
    problem = {"is " + std::to_string(size) + " bytes, too short for a game file: its terrain " +
               "ends at byte " + std::to_string(kTerrainBlockEnd) +
               " (--any-game reads it anyway, as zeros past its end)"};
    return false;
  }
  return true;
}

bool CheckGameSize(std::uint64_t size, Problem& problem) {
  if (size <= kGameFileLimit) return true;
  problem = {"is " + std::to_string(size) + " bytes, more than " +
             std::to_string(kGameFileLimit >> 20) + " MiB: the game is far smaller"};
  return false;
}

}  // namespace marl::formats
