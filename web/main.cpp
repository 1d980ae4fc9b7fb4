// marledit in the browser: the terrain editor on the page's canvas.
#include <emscripten.h>

#include "editor/main_loop.h"
#include "platform/hosts/web/web_host.h"
#include "platform/program.h"

namespace {

// clang-format off
EM_JS(void, Ended, (int status), {
  if (Module.marlEnded) Module.marlEnded(status);
});
// clang-format on

}  // namespace

int main() {
  const auto host = marl::MakeWebHost();
  const int status = marl::RunProgram(*host, marl::EditorMain);
  Ended(status);
  return status;
}
