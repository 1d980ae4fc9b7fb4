// Any bytes as a terrain table; what it takes is written and taken again unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  marl::formats::Block block{};
  marl::formats::Problem problem;
  if (!marl::formats::ReadCsv({reinterpret_cast<const char*>(data), size}, block, problem)) {
    if (problem.line < 1) __builtin_trap();  // a refusal always names its line
    return 0;
  }
  marl::formats::Block again{};
  if (!marl::formats::ReadCsv(marl::formats::CsvText(block), again, problem) || again != block)
    __builtin_trap();
  return 0;
}
