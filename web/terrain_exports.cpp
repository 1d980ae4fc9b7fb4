// The page's terrain forms and patches: the same code as marlterrain's, for web/terrain.js,
// in a module of its own beside the editor's. Results wait in one buffer until the next call.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/csv.h"
#include "formats/patches.h"
#include "formats/png_encoder.h"
#include "formats/profile.h"
#include "formats/terrain_forms.h"

namespace {

using marl::formats::Block;
using marl::formats::Bytes;
using marl::formats::ByteView;

Bytes result;
std::string problem;
int problem_line = 0;
Block terrain{};

int Refuse(const marl::formats::Problem& p) {
  problem = p.message;
  problem_line = p.line;
  return 0;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* marl_result() {
  return result.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t marl_result_size() {
  return result.size();
}
EMSCRIPTEN_KEEPALIVE const char* marl_problem() {
  return problem.c_str();
}
EMSCRIPTEN_KEEPALIVE int marl_problem_line() {
  return problem_line;
}
// Where the page puts the 3000 heights to export.
EMSCRIPTEN_KEEPALIVE std::uint8_t* marl_terrain() {
  return terrain.data();
}

// kind: 0 raw, 1 CSV, 2 PNG.
EMSCRIPTEN_KEEPALIVE void marl_export(int kind) {
  if (kind == 0) {
    result = marl::formats::TerBytes(terrain);
  } else if (kind == 1) {
    const std::string text = marl::formats::CsvText(terrain);
    result.assign(text.begin(), text.end());
  } else {
    result = marl::formats::EncodePng(marl::formats::kProfileWidth, marl::formats::kProfileHeight,
                                      marl::formats::PngColour::kGrey,
                                      marl::formats::ProfilePixels(terrain));
  }
}

// Reads a terrain into marl_terrain(): raw or CSV bytes, or a decoded picture's RGBA.
EMSCRIPTEN_KEEPALIVE int marl_import(int kind, const std::uint8_t* data, std::size_t size,
                                     int width, int height) {
  marl::formats::Problem p;
  const ByteView bytes(data, size);
  bool ok = false;
  if (kind == 0)
    ok = marl::formats::ReadTer(bytes, terrain, p);
  else if (kind == 1)
    ok = marl::formats::ReadCsv(std::string_view(reinterpret_cast<const char*>(data), size),
                                terrain, p);
  else
    ok = marl::formats::ReadProfile(width, height, bytes, terrain, p);
  return ok ? 1 : Refuse(p);
}

// The game file with marl_terrain() in its block.
EMSCRIPTEN_KEEPALIVE int marl_with_terrain(const std::uint8_t* game, std::size_t size) {
  result.assign(game, game + size);
  marl::formats::Problem p;
  return marl::formats::PutBlock(result, terrain, p) ? 1 : Refuse(p);
}

// A BPS patch from `old` to `new`.
EMSCRIPTEN_KEEPALIVE void marl_bps(const std::uint8_t* old_file, std::size_t old_size,
                                   const std::uint8_t* new_file, std::size_t new_size) {
  result = marl::formats::MakeBps(ByteView(old_file, old_size), ByteView(new_file, new_size));
}

}  // extern "C"
