// The page the editor shows after a script, as the headless host renders it: the picture a
// browser run of the same script must show on its canvas.
//   expected_page OUT STEP...   run in the folder that holds the game file
// Steps: `p B X Y` a pointer state (buttons, pixel column, row), `k N` a character,
// `s N` a scan code, `t TEXT` one key per character. OUT gets one colour index a pixel.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/main_loop.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/program.h"

namespace {

int Usage() {
  std::fputs("usage: expected_page OUT [p B X Y | k N | s N | t TEXT]...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  marl::HeadlessHost script;
  for (int i = 2; i < argc; ++i) {
    const std::string step = argv[i];
    const auto number = [&](int at) { return std::atoi(argv[at]); };
    if (step == "p" && i + 3 < argc) {
      script.Pointer(number(i + 1), number(i + 2), number(i + 3));
      i += 3;
    } else if (step == "k" && i + 1 < argc) {
      script.Key(static_cast<std::uint8_t>(number(++i)));
    } else if (step == "s" && i + 1 < argc) {
      script.Scan(static_cast<std::uint8_t>(number(++i)));
    } else if (step == "t" && i + 1 < argc) {
      script.Text(argv[++i]);
    } else {
      return Usage();
    }
  }
  // The end comes as an ending signal once the script has run out: the program ends with the
  // page as it was, where a close would ask about unsaved edits first.
  constexpr int kEndSignal = 15;
  script.end_signal = kEndSignal;
  // A page starts no programs: a save's copy is made in the editor itself.
  script.starts_programs = false;
  marl::RunProgram(script, marl::EditorMain);
  if (script.EndSignal() != kEndSignal) {
    std::fputs("expected_page: the editor ended before the script did\n", stderr);
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(script.last_pixels.data()),
            static_cast<std::streamsize>(script.last_pixels.size()));
  return out ? 0 : 1;
}
