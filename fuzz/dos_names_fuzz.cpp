// DOS names, any bytes: a name is refused with one error, or resolves to the drive's root
// joined with its components once "." and ".." are applied, never above the root.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dos_names.h"
#include "platform/error_numbers.h"

using marl::fuzz::Check;

namespace {

// Changes ASCII letters only; other bytes are compared as they are.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Made on the first input and kept for all later ones, with a mixed-case folder, a folder inside
  // it and an upper-case file for names to meet.
  static const std::filesystem::path folder = [] {
    const std::filesystem::path made = marl::fuzz::WorkFolder();
    std::filesystem::create_directories(made / "Sub" / "deeper");
    std::FILE* file = std::fopen((made / "VANDREL2.EXE").c_str(), "wb");
    std::fclose(file);
    return made;
  }();
  std::string_view name(reinterpret_cast<const char*>(data), size);
  const marl::ResolvedName resolved = marl::ResolveDosName(name);
  // A refused name ends the run here, so the model below deals only with names that were accepted.
  if (resolved.error) {
    Check(resolved.error == marl::kBadFileName || resolved.error == marl::kDeviceUnavailable,
          "a refused name gives one of the name errors", std::to_string(resolved.error));
    Check(resolved.path.empty(), "a refused name has no path");
    return 0;
  }

  // What the name must resolve to, worked out here by components.
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::vector<std::string> expected;
  // A name without a leading separator counts from the work folder, so that folder's components go
  // in first and ".." can remove them.
  const bool absolute = !name.empty() && (name.front() == '/' || name.front() == '\\');
  if (!absolute)
    for (const auto& part : folder.relative_path()) expected.push_back(part.string());
  std::size_t start = absolute ? 1 : 0;
  for (;;) {
    const std::size_t sep = name.find_first_of("/\\", start);
    const std::string part(name.substr(start, sep == std::string_view::npos ? sep : sep - start));
    if (part == "..") {
      // At the root ".." has nothing to remove and is dropped: "/a/../../b" comes to just "b".
      if (!expected.empty()) expected.pop_back();
    } else if (part != ".") {
      expected.push_back(part);
    }
    // Tested after the part is handled, so the text behind the last separator counts as well.
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  std::vector<std::string> got;
  Check(resolved.path.is_absolute() && resolved.path.root_path() == "/",
        "a name resolves under the root", resolved.path.string());
  for (const auto& part : resolved.path.relative_path()) got.push_back(part.string());
  if (!got.empty() && got.back().empty()) got.pop_back();  // a trailing separator
  // The sizes are compared first, which keeps std::equal from reading past the end of the expected
  // list. Case is ignored, so "sub" in the name matches "Sub" in the path.
  Check(got.size() == expected.size() && std::equal(got.begin(), got.end(), expected.begin(),
                                                    [](const std::string& a, const std::string& b) {
                                                      return Upper(a) == Upper(b);
                                                    }),
        "the path is the root joined with the name's components", resolved.path.string());
  return 0;
}
