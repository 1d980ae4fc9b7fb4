// The terrain as a table of text: a header line "column,height", then one line "C,H" for each
// column in order, UTF-8 with LF line ends.
#pragma once

#include <string>
#include <string_view>

#include "formats/terrain_forms.h"

namespace marl::formats {

inline constexpr std::string_view kCsvHeader = "column,height";

std::string CsvText(const Block& block);
// Takes what spreadsheets and scripts write as well: a byte-order mark, CRLF line ends, any
// first line that is not numbers (a header) or none, fields separated by `,`, `;` or a tab
// (the first row decides), quoted or not, with blanks around them, decimals whose fraction
// is zero (with `;` or a tab after a point or a comma) and blank lines at the end.
bool ReadCsv(std::string_view text, Block& block, Problem& problem);

}  // namespace marl::formats
