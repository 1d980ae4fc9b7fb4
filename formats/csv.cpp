#include "formats/csv.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace marl::formats {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kQuotedMost = 40;  // the longest value a message quotes whole

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A value as a message shows it: whole up to kQuotedMost characters, else cut with "...".
std::string Quoted(std::string_view value) {
  if (value.size() <= kQuotedMost) return std::string(value);
  return std::string(value.substr(0, kQuotedMost)) + "...";
}

// A line's fields between separators, each without the blanks around it and, when quoted
// ("..." with "" for a quote inside), without its quotes. Only the first three are kept: a
// third means too many.
struct Fields {
  std::array<std::string_view, 3> field;
  std::size_t count = 0;
  bool broken = false;  // a quote not closed, or text after a closing quote
};

Fields Split(std::string_view line, char separator) {
  Fields fields;
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t') && line[i] != separator) ++i;
  };
  for (;;) {
    skip_blanks();
    std::string_view value;
    if (i < line.size() && line[i] == '"') {
      std::size_t close = i + 1;
      for (;; close += 2) {
        close = line.find('"', close);
        if (close == std::string_view::npos) {
          fields.broken = true;
          return fields;
        }
        if (close + 1 >= line.size() || line[close + 1] != '"') break;
      }
      value = line.substr(i + 1, close - i - 1);
      i = close + 1;
      skip_blanks();
      if (i < line.size() && line[i] != separator) {
        fields.broken = true;
        return fields;
      }
    } else {
      const auto end = std::min(line.find(separator, i), line.size());
      value = Trim(line.substr(i, end - i));
      i = end;
    }
    if (fields.count < fields.field.size()) fields.field[fields.count] = value;
    ++fields.count;
    if (i >= line.size()) return fields;
    ++i;  // the separator
  }
}

enum class Reading { kNotANumber, kNotWhole, kWhole };

// A number written in decimal with an optional sign and an optional fraction after a point
// (or, when `decimal_comma`, a comma); whole when the fraction is all zeros. Values far out
// of range are kept far out of range, never wrapped.
Reading Number(std::string_view s, bool decimal_comma, long& value) {
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  long v = 0;
  std::size_t digits = 0;
  for (; digits < s.size() && s[digits] >= '0' && s[digits] <= '9'; ++digits)
    if (v < 1000000) v = v * 10 + (s[digits] - '0');
  if (digits == 0) return Reading::kNotANumber;
  s.remove_prefix(digits);
  bool whole = true;
  if (!s.empty() && (s.front() == '.' || (decimal_comma && s.front() == ','))) {
    s.remove_prefix(1);
    if (s.empty()) return Reading::kNotANumber;
    for (const char c : s) {
      if (c < '0' || c > '9') return Reading::kNotANumber;
      if (c != '0') whole = false;
    }
    s = {};
  }
  if (!s.empty()) return Reading::kNotANumber;
  value = negative ? -v : v;
  return whole ? Reading::kWhole : Reading::kNotWhole;
}

bool DecimalComma(char separator) {
  return separator != ',';
}

// Whether the line reads as two numbers with this separator.
bool TwoNumbers(std::string_view line, char separator) {
  const Fields f = Split(line, separator);
  long ignored = 0;
  return !f.broken && f.count == 2 &&
         Number(f.field[0], DecimalComma(separator), ignored) != Reading::kNotANumber &&
         Number(f.field[1], DecimalComma(separator), ignored) != Reading::kNotANumber;
}

// The separator of a file, from its first row: the first of `;`, tab and `,` that reads it as
// two numbers; when none does, the first of `;`, `,` and tab that it holds.
char SeparatorOf(std::string_view line) {
  for (const char separator : {';', '\t', ','})
    if (TwoNumbers(line, separator)) return separator;
  for (const char separator : {';', ',', '\t'})
    if (line.find(separator) != std::string_view::npos) return separator;
  return ',';
}

std::string TwoFields(char separator) {
  if (separator == '\t') return "not two fields column and height with a tab between";
  return std::string("not two fields column") + separator + "height";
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
  char separator = 0;  // set by the first row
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
    // A first line that is not numbers is a header, whatever it says.
    if (line_number == 1 && !TwoNumbers(line, ';') && !TwoNumbers(line, '\t') &&
        !TwoNumbers(line, ','))
      continue;
    if (separator == 0) separator = SeparatorOf(line);
    const Fields fields = Split(line, separator);
    if (fields.broken) {
      problem = {"a quoted field whose quotes do not close before the next field", line_number};
      return false;
    }
    if (fields.count != 2) {
      problem = {TwoFields(separator), line_number};
      return false;
    }
    const auto column_text = fields.field[0];
    const auto height_text = fields.field[1];
    long column = 0;
    long height = 0;
    if (Number(column_text, DecimalComma(separator), column) != Reading::kWhole) {
      problem = {"the column is not a whole number", line_number};
      return false;
    }
    if (Number(height_text, DecimalComma(separator), height) != Reading::kWhole) {
      problem = {"the height is not a whole number", line_number};
      return false;
    }
    if (rows >= kColumns) {
      problem = {"a row past the last column, " + std::to_string(kColumns - 1), line_number};
      return false;
    }
    if (column != static_cast<long>(rows)) {
      problem = {"column " + Quoted(column_text) + " where " + std::to_string(rows) +
                     " comes next (the rows go from 0 to " + std::to_string(kColumns - 1) +
                     " in order)",
                 line_number};
      return false;
    }
    if (height < 0 || height > 255) {
      problem = {"height " + Quoted(height_text) + " is outside 0 to 255", line_number};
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
