// marledit: the terrain editor, in a window on the desktop.
#include <cstdio>
#include <exception>

#include "editor/main_loop.h"
#include "platform/program.h"
#include "platform/hosts/sdl_host.h"

int main() {
  try {
    marl::SdlHost host;
    return marl::RunProgram(host, marl::EditorMain);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "marledit: %s\n", error.what());
    return 1;
  }
}
