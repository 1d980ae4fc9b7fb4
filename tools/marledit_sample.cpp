// marledit-sample [PATH]: writes the sample game file (a hilly landscape of our own in a
// file of the game's layout) to PATH, vandrel2.exe in the current folder without one. An
// existing file is never replaced.
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include "formats/game_file.h"
#include "platform/standard_output.h"
#include "tools/sample_terrain.h"

namespace {

constexpr const char* kUsage = "usage: marledit-sample [PATH]\n";

// Creates `path` for writing only when nothing has that name yet.
int CreateNew(const char* path) {
#ifdef _WIN32
  return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
#ifdef _WIN32
    const int wrote = _write(fd, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
#else
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
#endif
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// --help and --version: status 1, and a line on standard error, when standard output does
// not take the text.
int Show(const std::string& text) {
  if (std::string cause; !marl::WriteStandardOutput(text, cause)) {
    std::fprintf(stderr, "marledit-sample: cannot write to standard output: %s\n", cause.c_str());
    return 1;
  }
  return 0;
}

int CloseFile(int fd) {
#ifdef _WIN32
  return _close(fd);
#else
  return close(fd);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    const std::string option = argc == 2 ? argv[1] : "";
    if (option == "-h" || option == "--help")
      return Show(std::string(kUsage) +
                  "Writes a sample game file with a landscape of its own (nothing in it comes "
                  "from the game)\nto PATH, or to " +
                  std::string(marl::kGameFile) +
                  " in the current folder; an existing file is left alone.\n");
    if (option == "--version") return Show("marledit-sample " MARLEDIT_VERSION "\n");
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string game(marl::kGameFile);
  const char* path = argc == 2 ? argv[1] : game.c_str();
  const int fd = CreateNew(path);
  if (fd < 0) {
    if (errno == EEXIST)
      std::fprintf(stderr, "marledit-sample: %s already exists; nothing written\n", path);
    else
      std::fprintf(stderr, "marledit-sample: cannot create %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  const bool written = WriteAll(fd, marl::SampleGameFile());
  const int error = written ? 0 : errno;
  if (CloseFile(fd) != 0 || !written) {
    std::fprintf(stderr, "marledit-sample: cannot write %s: %s\n", path,
                 std::strerror(error ? error : errno));
    std::remove(path);  // ours, and only part of it
    return 1;
  }
  std::printf("marledit-sample: wrote %s\n", path);
  return 0;
}
