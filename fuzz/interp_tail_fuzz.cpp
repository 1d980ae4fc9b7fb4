// The interpreter's command tail, any bytes, in a folder of its own: it either copies (and
// says so once) or leaves the folder as it was with its complaint; the source never changes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/interpreter.h"

using marl::fuzz::Check;

namespace {

std::vector<char> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `folder` with its bytes, by name.
std::vector<std::pair<std::string, std::vector<char>>> Files(const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::vector<char>>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files.emplace_back(entry.path().lexically_relative(folder).string(), Bytes(entry.path()));
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // What follows "/C ". Names stay inside the folder: no separators, drives or parents (the
  // names' own target covers those).
  const std::string rest(reinterpret_cast<const char*>(data), size);
  if (rest.find_first_of("/\\:") != std::string::npos || rest.find("..") != std::string::npos)
    return 0;
  const std::string tail = "/C " + rest;
  static const std::filesystem::path folder = marl::fuzz::WorkFolder();
  static const std::vector<char> game = [] {
    std::vector<char> bytes(2000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
  }();
  marl::fuzz::ClearFolder(folder);
  std::filesystem::create_directory(folder / "SUB");
  {
    std::ofstream out(folder / "vandrel2.exe", std::ios::binary);
    out.write(game.data(), static_cast<std::streamsize>(game.size()));
  }
  const auto before = Files(folder);
  const std::string listed =
      marl::fuzz::ListFolder(folder) + marl::fuzz::ListFolder(folder / "SUB");

  const marl::Interpreted result = marl::Interpret(tail);
  Check(!result.messages.empty() && result.messages.ends_with("\r\n"), "messages end a line",
        result.messages);
  Check(Bytes(folder / "vandrel2.exe") == game, "the source keeps its bytes");
  const auto after = Files(folder);
  if (result.exit_status == 0) {
    Check(result.messages == "        1 file(s) copied\r\n", "a copy says so alone",
          result.messages);
    bool found = false;
    for (const auto& [name, bytes] : after)
      found = found || (name != "vandrel2.exe" && bytes == game);
    Check(found, "a copy holds the source's bytes", marl::fuzz::ListFolder(folder));
  } else {
    Check(result.exit_status == 1, "a failure exits with 1");
    Check(result.messages.ends_with("        0 file(s) copied\r\n") ||
              result.messages.find("file(s) copied") == std::string::npos,
          "a failure copies nothing", result.messages);
    Check(after == before &&
              listed == marl::fuzz::ListFolder(folder) + marl::fuzz::ListFolder(folder / "SUB"),
          "a failure leaves the folder as it was", marl::fuzz::ListFolder(folder));
  }
  return 0;
}
