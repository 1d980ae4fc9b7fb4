#include "formats/csv.h"

#include <cstddef>

namespace marl::formats {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A whole number written in decimal, with an optional minus; false for anything else. Values
// far out of range are kept far out of range, never wrapped.
bool Number(std::string_view s, long& value) {
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  long v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
    if (v < 1000000) v = v * 10 + (c - '0');
  }
  value = negative ? -v : v;
  return true;
}

bool IsHeader(std::string_view line) {
  const auto comma = line.find(',');
  if (comma == std::string_view::npos) return false;
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
      if (x != b[i]) return false;
    }
    return true;
  };
  return same(Trim(line.substr(0, comma)), "column") &&
         same(Trim(line.substr(comma + 1)), "height");
}

}  // namespace

std::string CsvText(const Block& block) {
  std::string text(kCsvHeader);
  text += '\n';
  for (std::size_t c = 0; c < block.size(); ++c) {
    text += std::to_string(c);
    text += ',';
    text += std::to_string(block[c]);
    text += '\n';
  }
  return text;
}

bool ReadCsv(std::string_view text, Block& block, Problem& problem) {
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  Block read{};
  std::size_t rows = 0;
  int line_number = 0;
  int blank_from = 0;  // the first of the blank lines seen since the last row, 0 if none
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (Trim(line).empty()) {
      if (blank_from == 0) blank_from = line_number;
      continue;
    }
    if (blank_from != 0) {
      problem = {"a blank line among the rows", blank_from};
      return false;
    }
    if (line.find('\0') != std::string_view::npos) {
      problem = {"not a line of text", line_number};
      return false;
    }
    if (rows == 0 && line_number == 1 && IsHeader(line)) continue;
    const auto comma = line.find(',');
    if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos) {
      problem = {"not two fields column,height", line_number};
      return false;
    }
    long column = 0;
    long height = 0;
    if (!Number(Trim(line.substr(0, comma)), column)) {
      problem = {"the column is not a whole number", line_number};
      return false;
    }
    if (!Number(Trim(line.substr(comma + 1)), height)) {
      problem = {"the height is not a whole number", line_number};
      return false;
    }
    if (rows >= kColumns) {
      problem = {"a row past the last column, " + std::to_string(kColumns - 1), line_number};
      return false;
    }
    if (column != static_cast<long>(rows)) {
      problem = {"column " + std::to_string(column) + " where " + std::to_string(rows) +
                     " comes next (the rows go from 0 to " + std::to_string(kColumns - 1) +
                     " in order)",
                 line_number};
      return false;
    }
    if (height < 0 || height > 255) {
      problem = {"height " + std::to_string(height) + " is outside 0 to 255", line_number};
      return false;
    }
    read[rows++] = static_cast<std::uint8_t>(height);
  }
  if (rows != kColumns) {
    problem = {"the rows end after column " +
                   (rows == 0 ? std::string("(none)") : std::to_string(rows - 1)) + "; " +
                   std::to_string(kColumns) + " rows are needed",
               line_number == 0 ? 1 : line_number};
    return false;
  }
  block = read;
  return true;
}

}  // namespace marl::formats
