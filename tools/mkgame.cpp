// mkgame PATH: writes a sample game file (50,000 bytes, a hilly terrain in its block).
#include <cstdio>
#include <string_view>

#include "tools/sample_terrain.h"

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: mkgame PATH\n";
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // An option is never taken for a path: a name that starts with "-" is written as ./-name.
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const auto file = marl::SampleGameFile();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
