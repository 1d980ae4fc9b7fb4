// marledit: the terrain editor, in a window on the desktop.
#include <cstdio>
#include <exception>
#include <string_view>

#include "editor/main_loop.h"
#include "platform/hosts/desktop_host.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  // --desktop: started by the desktop's launcher, which may send the output to a log.
  const bool started_from_desktop = argc > 1 && std::string_view(argv[1]) == "--desktop";
  try {
    const auto host = marl::MakeDesktopHost(started_from_desktop);
    return marl::RunProgram(*host, marl::EditorMain);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "marledit: %s\n", error.what());
    return 1;
  }
}
