// Any bytes as a terrain table; what it takes is written and taken again unchanged, also in
// the spreadsheet dialect the input's first byte picks (separator, quotes, decimals, header,
// line ends). A refusal names its line and quotes no value longer than it may.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/csv.h"
#include "fuzz/fuzz_support.h"

namespace {

using marl::formats::Block;

// The block as a spreadsheet might save it, by the bits of `pick`.
std::string Dialect(const Block& block, std::uint8_t pick) {
  static constexpr char kSeparators[] = {',', ';', '\t', ';'};
  const char separator = kSeparators[pick & 3];
  const std::string quote = (pick & 4) ? "\"" : "";
  std::string fraction;
  if (pick & 8) fraction = separator == ',' || (pick & 16) ? ".0" : ",00";
  const std::string end = (pick & 32) ? "\r\n" : "\n";
  std::string text;
  if (pick & 64) text += quote + "x" + quote + separator + quote + "y" + quote + end;
  for (std::size_t c = 0; c < block.size(); ++c)
    text += quote + std::to_string(c) + quote + separator + quote + std::to_string(block[c]) +
            fraction + quote + end;
  if (pick & 128) text += end;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using marl::fuzz::Check;
  Block block{};
  marl::formats::Problem problem;
  if (!marl::formats::ReadCsv({reinterpret_cast<const char*>(data), size}, block, problem)) {
    Check(problem.line >= 1, "a refusal names its line", problem.message);
    // The longest refusal: a column quoted whole (40 characters and "...") and its words.
    Check(problem.message.size() <= 120, "a refusal quotes at most 40 characters", problem.message);
    return 0;
  }
  Block again{};
  Check(marl::formats::ReadCsv(marl::formats::CsvText(block), again, problem) && again == block,
        "the table written is taken again", problem.message);
  const std::uint8_t pick = size > 0 ? data[0] : 0;
  again = {};
  Check(marl::formats::ReadCsv(Dialect(block, pick), again, problem) && again == block,
        "the table in a spreadsheet's dialect gives the same heights",
        std::to_string(pick) + ": " + std::to_string(problem.line) + ": " + problem.message);
  return 0;
}
