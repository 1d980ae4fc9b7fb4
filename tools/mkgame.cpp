// mkgame PATH: writes a sample game file (50,000 bytes, a hilly terrain in its block).
#include <cstdio>

#include "tools/sample_terrain.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkgame PATH\n");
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
