/*
 * Reads terrains and game files for the commands and writes a game with its terrain block
 * replaced. A terrain's form comes from its file name and decides the size check, whether a
 * picture is decoded first, and the reader used. Game files go through GameHead, which checks the
 * leading bytes unless any_game is set. The code relies on Fail and Usage not returning, since
 * what follows them uses the values they guard.
 */
#include "marlterrain/terrain_io.h"

#include <algorithm>

#include "formats/game_check.h"
#include "formats/game_file.h"
#include "formats/patches.h"
#include "platform/image_decoder.h"

namespace marl::terrain {
namespace {

using formats::Block;
using formats::Bytes;
using formats::Problem;

// How much of a game is held at once while it is copied.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// The game's first bytes up to its terrain's end, refused unless it is a copy of the game.
Bytes GameHead(Input& game, const Options& options) {
  Bytes head = game.Read(0, kTerrainBlockEnd);
  Problem problem;
  if (!options.any_game && !formats::CheckGame(head, game.size(), problem))
    Fail(game.arg(), problem.message);
  return head;
}

void CheckGameSize(const Input& game) {
  Problem problem;
  if (!formats::CheckGameSize(game.size(), problem)) Fail(game.arg(), problem.message);
}

}  // namespace

const formats::TerrainForm& FormOf(const Arg& file, const std::string& what) {
  const auto name = file.path.filename().u8string();
  const auto* form = formats::FormNamed(std::string(name.begin(), name.end()));
  if (form == nullptr) Usage(file.text + ": " + what + " " + formats::FormEndings());
  return *form;
}

Block ReadTerrain(const Arg& in) {
  const formats::TerrainForm& form = FormOf(in, "name a terrain");
  Input file(in);
  Problem problem;
  if (!formats::CheckFileSize(form, file.size(), problem)) Fail(in, problem.message);
  // The form's own limit bounds the read as well, after the size check.
  const Bytes bytes = file.ReadAll(form.most_bytes);
  formats::TerrainInput input{bytes};
  RgbaImage image;
  if (form.picture) {
    std::string error;
    if (!formats::CheckPictureHead(bytes, problem)) Fail(in, problem.message);
    if (!DecodeImage(bytes, image, error)) Fail(in, error);
    // A picture form reads decoded pixels with their width and height instead of the file's bytes.
    input = {image.pixels, image.width, image.height};
  }
  Block block{};
  if (!form.read(input, block, problem)) Fail(in, problem.message, kFileStatus, problem.line);
  return block;
}

Block ReadGameTerrain(const Arg& game, const Options& options) {
  Input file(game);
  return formats::BlockOf(GameHead(file, options));
}

Bytes ReadGame(const Arg& game, const Options& options) {
  Input file(game);
  CheckGameSize(file);
  // Called for its check alone; the head it returns is dropped and the file is read again in full.
  GameHead(file, options);
  return file.ReadAll(kGameFileLimit);
}

void CheckGameName(const Arg& out) {
  const auto name = out.path.filename().u8string();
  const std::string text(name.begin(), name.end());
  if (formats::FormNamed(text) != nullptr || formats::PatchFormNamed(text) != nullptr)
    Fail(out, "would be a game file; name it like mymap.exe", kUsageStatus);
}

void WriteGameWith(const Arg& game, const Block& block, const Arg& out,
                   const std::vector<const Arg*>& inputs, const Options& options) {
  CheckGameName(out);
  Input file(game);
  CheckGameSize(file);
  GameHead(file, options);
  Problem problem;
  if (!formats::CheckHoldsBlock(file.size(), problem)) Fail(game, problem.message);
  // Opened only after the checks of the name, size, head and block have passed, so a refused game
  // never gets as far as an output.
  Output output(out, inputs, options.force);
  for (std::uint64_t at = 0; at < file.size();) {
    Bytes piece =
        file.Read(at, static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, file.size() - at)));
    // An empty piece would leave `at` where it is and the loop would never end.
    if (piece.empty()) Fail(game, "ended before its size while it was read");
    // The part of the terrain block this piece holds, from the block.
    const std::uint64_t from = std::max<std::uint64_t>(at, kTerrainBlockOffset);
    const std::uint64_t to = std::min<std::uint64_t>(at + piece.size(), kTerrainBlockEnd);
    // False for pieces wholly before or after the block. If the block began at byte 1000 and a
    // piece held bytes 900 to 1099, block bytes 0 to 99 would go to the piece's bytes 100 to 199.
    if (from < to)
      std::copy(block.begin() + static_cast<std::ptrdiff_t>(from - kTerrainBlockOffset),
                block.begin() + static_cast<std::ptrdiff_t>(to - kTerrainBlockOffset),
                piece.begin() + static_cast<std::ptrdiff_t>(from - at));
    output.Write(piece);
    at += piece.size();
  }
  // Reached only when every piece has been written.
  output.Commit();
}

}  // namespace marl::terrain
