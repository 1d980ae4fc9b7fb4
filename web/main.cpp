// marledit in the browser: the terrain editor on the page's canvas.
#include <emscripten.h>

#include <cstdint>

#include "editor/main_loop.h"
#include "editor/state.h"
#include "platform/hosts/web/web_host.h"
#include "platform/program.h"
#include "tools/sample_terrain.h"

namespace {

// clang-format off
EM_JS(void, Ended, (int status), {
  if (Module.marlEnded) Module.marlEnded(status);
});

EM_JS(void, GiveSample, (const std::uint8_t* bytes, int size), {
  Module.marlSample = HEAPU8.slice(bytes, bytes + size);
});
// clang-format on

}  // namespace

// The project's sample game file, for the page's "Try a sample landscape": made here by the
// same generator as mkgame's, handed to the page as `marlSample`.
extern "C" EMSCRIPTEN_KEEPALIVE void marl_make_sample() {
  const auto file = marl::SampleGameFile();
  GiveSample(file.data(), static_cast<int>(file.size()));
}

// Where the editor keeps its heights, for the page's "Export terrain".
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* marl_heights() {
  return marl::Heights.data();
}

// The file the editor's terrain was last read from or written to, for the names of the
// page's exports and links.
extern "C" EMSCRIPTEN_KEEPALIVE const char* marl_terrain_file() {
  return marl::TerrainFile.c_str();
}

// The page's controls changed while the editor runs: it follows them from now on.
extern "C" EMSCRIPTEN_KEEPALIVE void marl_options_changed() {
  marl::SetCurrentOptions(marl::PageOptions());
}

int main() {
  const auto host = marl::MakeWebHost();
  const int status = marl::RunProgram(*host, marl::EditorMain, marl::PageOptions());
  Ended(status);
  return status;
}
