// The program the process tests start: writes its one argument to standard output, then a
// mark to standard error, and ends with status 7 (100 when it did not get exactly one).
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  std::fputs(argv[1], stdout);
  std::fflush(stdout);
  std::fputs("|err", stderr);
  return 7;
}
