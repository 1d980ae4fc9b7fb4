// Bytes as the forms, the patches and their checksums pass them: a buffer, and a view of one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace marl::formats {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Whether `bytes` hold `text` at `at`.
inline bool Spells(ByteView bytes, std::size_t at, std::string_view text) {
  if (at > bytes.size() || bytes.size() - at < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (bytes[at + i] != static_cast<std::uint8_t>(text[i])) return false;
  return true;
}

}  // namespace marl::formats
