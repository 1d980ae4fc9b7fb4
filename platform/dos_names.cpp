#include "platform/dos_names.h"

#include <algorithm>
#include <string>
#include <vector>

#include "formats/copy_names.h"
#include "platform/errors.h"
#include "platform/file_system.h"

namespace marl {
namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The entry of `dir` that `component` names: an exact match first, then the first in sorted
// order of those that differ only in case, else the component as typed.
std::string MatchEntry(const std::filesystem::path& dir, const std::string& component) {
  FileSystem& files = HostFileSystem();
  if (files.HasEntry(dir / component)) return component;
  std::vector<std::string> matches;
  for (std::string& entry : files.List(dir).names)
    if (SameIgnoringCase(entry, component)) matches.push_back(std::move(entry));
  if (matches.empty()) return component;
  return *std::min_element(matches.begin(), matches.end());
}

// A component other than "." and "..": no leading dot, at most one dot.
bool ValidComponent(std::string_view component) {
  if (component.empty() || component.front() == '.') return false;
  return std::count(component.begin(), component.end(), '.') <= 1;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Upper(x) == Upper(y); });
}

ResolvedName ResolveDosName(std::string_view name) {
  std::filesystem::path drive;  // the drive named, where drives are the machine's own
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
#ifdef _WIN32
    drive = std::string{Upper(name[0]), ':', '\\'};
    if (HostFileSystem().Status(drive).kind != EntryKind::kFolder) return {kDeviceUnavailable, {}};
#else
    if (Upper(name[0]) != 'C') return {kDeviceUnavailable, {}};
#endif
    name.remove_prefix(2);
  }
  if (name.empty()) return {kBadFileName, {}};
  for (char c : name)
    if (formats::ForbiddenInDosName(static_cast<unsigned char>(c))) return {kBadFileName, {}};

  std::vector<std::string> components;
  std::size_t start = 0;
  const bool absolute = name.front() == '/' || name.front() == '\\';
  if (absolute) start = 1;
  for (;;) {
    const std::size_t sep = name.find_first_of("/\\", start);
    components.emplace_back(name.substr(start, sep == std::string_view::npos ? sep : sep - start));
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }

  std::filesystem::path path =
      absolute ? std::filesystem::path("/") : HostFileSystem().CurrentFolder();
  if (!drive.empty()) {
    // That drive's root, or its current folder ("D:name"), which is the root unless it is the
    // current drive.
    std::error_code error;
    path = absolute ? drive : std::filesystem::absolute(drive.root_name(), error);
    if (error) return {kDeviceUnavailable, {}};
  }
  if (path.empty()) return {kDeviceUnavailable, {}};
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    if (component == ".") continue;
    if (component == "..") {
      if (path.has_relative_path()) path = path.parent_path();
      continue;
    }
    if (!ValidComponent(component)) return {kBadFileName, {}};
    path /= MatchEntry(path, component);
  }
  return {0, path};
}

}  // namespace marl
