// The terrain as a table of text: a header line "column,height", then one line "C,H" for each
// column in order, UTF-8 with LF line ends.
#pragma once

#include <string>
#include <string_view>

#include "formats/terrain_forms.h"

namespace marl::formats {

inline constexpr std::string_view kCsvHeader = "column,height";

std::string CsvText(const Block& block);
// Takes what spreadsheets and scripts write as well: a byte-order mark, CRLF line ends, no
// header, blanks around the fields and blank lines at the end.
bool ReadCsv(std::string_view text, Block& block, Problem& problem);

}  // namespace marl::formats
