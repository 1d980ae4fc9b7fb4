// marledit: the terrain editor, in a window on the desktop.
#include <cstdio>
#include <exception>

#include "editor/main_loop.h"
#include "platform/hosts/desktop_host.h"
#include "platform/program.h"

int main() {
  try {
    const auto host = marl::MakeDesktopHost();
    return marl::RunProgram(*host, marl::EditorMain);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "marledit: %s\n", error.what());
    return 1;
  }
}
