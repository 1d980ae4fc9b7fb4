// The page's terrain forms and patches: the same code as marlterrain's, for page_terrain.js,
// in a module of its own beside the editor's. The game's facts and the forms' table come to
// the page from here; results wait in one buffer until the next call.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/copy_names.h"
#include "formats/game_file.h"
#include "formats/game_terrain.h"
#include "formats/patches.h"
#include "formats/share_link.h"
#include "formats/terrain_forms.h"

namespace {

using marl::formats::Block;
using marl::formats::Bytes;
using marl::formats::ByteView;
using marl::formats::TerrainForm;

Bytes result;
std::string problem;
int problem_line = 0;
Block terrain{};
std::string text;  // a string handed to the page

int Refuse(const marl::formats::Problem& p) {
  problem = p.message;
  problem_line = p.line;
  return 0;
}

const TerrainForm& Form(int form) {
  return marl::formats::TerrainForms()[static_cast<std::size_t>(form)];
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

EMSCRIPTEN_KEEPALIVE int marl_columns() {
  return marl::kColumns;
}
// Where the page puts the heights to export, and finds those read.
EMSCRIPTEN_KEEPALIVE std::uint8_t* marl_terrain() {
  return terrain.data();
}
// The form a file's name ends in (name: UTF-8 bytes), or -1 for none.
EMSCRIPTEN_KEEPALIVE int marl_form_named(const char* name, std::size_t size) {
  const TerrainForm* form = marl::formats::FormNamed(std::string_view(name, size));
  return form == nullptr ? -1 : static_cast<int>(form - marl::formats::TerrainForms().data());
}
// ".png, .csv or .ter"
EMSCRIPTEN_KEEPALIVE const char* marl_form_endings() {
  text = marl::formats::FormEndings();
  return text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* marl_form_media_type(int form) {
  text = Form(form).media_type;
  return text.c_str();
}
// Whether a file of the form may hold `size` bytes (a double: JavaScript's numbers).
EMSCRIPTEN_KEEPALIVE int marl_check_size(int form, double size) {
  marl::formats::Problem p;
  return marl::formats::CheckFileSize(Form(form), static_cast<std::uint64_t>(size), p) ? 1
                                                                                       : Refuse(p);
}
EMSCRIPTEN_KEEPALIVE int marl_form_is_picture(int form) {
  return Form(form).picture ? 1 : 0;
}
// How many of a picture's first bytes marl_check_picture wants.
EMSCRIPTEN_KEEPALIVE std::size_t marl_picture_head_size() {
  return marl::formats::kPictureHeadSize;
}
// Whether a picture's first bytes allow a profile, before the browser decodes it.
EMSCRIPTEN_KEEPALIVE int marl_check_picture(const std::uint8_t* head, std::size_t size) {
  marl::formats::Problem p;
  return marl::formats::CheckPictureHead(ByteView(head, size), p) ? 1 : Refuse(p);
}

EMSCRIPTEN_KEEPALIVE void marl_export(int form) {
  result = Form(form).write(terrain);
}

// Reads a terrain into marl_terrain(): a file's bytes, or a decoded picture's RGBA.
EMSCRIPTEN_KEEPALIVE int marl_import(int form, const std::uint8_t* data, std::size_t size,
                                     int width, int height) {
  marl::formats::Problem p;
  return Form(form).read({ByteView(data, size), width, height}, terrain, p) ? 1 : Refuse(p);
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

// The stem a copy of the game gets from a file's name (UTF-8).
EMSCRIPTEN_KEEPALIVE const char* marl_copy_stem(const char* name, std::size_t size) {
  text = marl::formats::CopyStem(std::string_view(name, size));
  return text.c_str();
}

// The link's fragment from the game file to the game file with marl_terrain() in its block,
// named `name` (a copy's stem); null when it cannot be made.
EMSCRIPTEN_KEEPALIVE const char* marl_make_link(const std::uint8_t* game, std::size_t size,
                                                const char* name, std::size_t name_size) {
  const ByteView game_bytes(game, size);
  Bytes copy(game, game + size);
  marl::formats::Problem p;
  if (!marl::formats::PutBlock(copy, terrain, p) ||
      !marl::formats::MakeLink(game_bytes, copy, std::string_view(name, name_size), text, p)) {
    Refuse(p);
    return nullptr;
  }
  return text.c_str();
}

// Opens the link in `link` (an address, a fragment or text around one) on the game file: its
// copy's terrain into marl_terrain(), its name as the result; null, and the problem, when it
// is refused.
EMSCRIPTEN_KEEPALIVE const char* marl_open_link(const char* link, std::size_t size,
                                                const std::uint8_t* game, std::size_t game_size) {
  marl::formats::TerrainLink read;
  Bytes copy;
  marl::formats::Problem p;
  if (!marl::formats::ReadLink(std::string_view(link, size), read, p) ||
      !marl::formats::OpenLink(read, ByteView(game, game_size), copy, p)) {
    Refuse(p);
    return nullptr;
  }
  terrain = marl::formats::BlockOf(copy);
  text = read.name;
  return text.c_str();
}

}  // extern "C"
