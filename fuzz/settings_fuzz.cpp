// The settings file, any bytes: every line is taken or named in one printable message.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/hosts/desktop/desktop_options.h"

namespace {

using marl::fuzz::Check;

// Printable ASCII, or UTF-8 as written: what a terminal shows without surprises.
bool Printable(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 32 || c == 127) return false;
      ++i;
      continue;
    }
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  marl::DesktopOptions options;
  std::vector<std::string> problems;
  marl::ApplySettings(text, "s.conf", options, problems);

  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  int last = 0;
  for (const std::string& problem : problems) {
    Check(problem.starts_with("s.conf:"), "a message names the file", problem);
    const std::size_t colon = problem.find(':', 7);
    Check(colon != std::string::npos && colon > 7, "a message names the line", problem);
    const int number = std::stoi(problem.substr(7, colon - 7));
    Check(number > last && static_cast<std::size_t>(number) <= lines,
          "lines are named once each, in order, within the file", problem);
    last = number;
    Check(Printable(problem), "a message is printable", problem);
    // The name, the number, the fixed words and at most 80 quoted bytes of four characters.
    Check(problem.size() <= 7 + 12 + 80 + 80 * 4 + 3, "a message is short", problem);
  }
  Check(options.scale >= 0 && options.scale <= marl::kMaxWindowScale, "the scale is allowed");
  Check(options.aspect == marl::Aspect::kFourThree || options.aspect == marl::Aspect::kSquare,
        "the aspect is one of two");

  // Taken again, the same text gives the same result.
  marl::DesktopOptions again;
  std::vector<std::string> problems_again;
  marl::ApplySettings(text, "s.conf", again, problems_again);
  Check(problems_again == problems && again.dir == options.dir && again.scale == options.scale &&
            again.fullscreen == options.fullscreen,
        "the settings are a function of the text");
  return 0;
}
