// DOS file names on the host's file system: drive C: is the only drive, "\" and "/" both
// separate, "." and ".." resolve, and names match existing entries whatever their case.
#pragma once

#include <filesystem>
#include <string_view>

namespace marl {

struct ResolvedName {
  int error = 0;  // 0, or the error number that refuses the name (64, 68)
  std::filesystem::path path;
};

ResolvedName ResolveDosName(std::string_view name);

// Whether two names are the same but for the case of the letters A to Z.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace marl
