// Whether a file's name ends in a form's ending (".png"), in capitals or not, as on DOS; the
// ending alone is no name.
#pragma once

#include <string_view>

namespace marl::formats {

inline bool EndsIn(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char c =
        tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
    if (c != ending[i]) return false;
  }
  return true;
}

}  // namespace marl::formats
