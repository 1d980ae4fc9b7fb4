// marledit in the browser: the terrain editor on the page's canvas.
#include <emscripten.h>

#include <cstdint>

#include "editor/main_loop.h"
#include "editor/state.h"
#include "platform/hosts/web/web_host.h"
#include "platform/program.h"

namespace {

// clang-format off
EM_JS(void, Ended, (int status), {
  if (Module.marlEnded) Module.marlEnded(status);
});
// clang-format on

}  // namespace

// Where the editor keeps its heights, for the page's "Export terrain".
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* marl_heights() {
  return marl::Heights.data();
}

int main() {
  const auto host = marl::MakeWebHost();
  const int status = marl::RunProgram(*host, marl::EditorMain);
  Ended(status);
  return status;
}
