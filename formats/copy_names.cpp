#include "formats/copy_names.h"

#include <algorithm>

namespace marl::formats {
namespace {

// One item of a name at the prompt: printable ASCII, no blank (which ends the item), no dot
// (which starts the extension) and no separator of folders.
bool TypedInStem(unsigned char c) {
  return c > ' ' && c < 0x7F && c != '.' && c != '/' && c != '\\' && !ForbiddenInDosName(c);
}

}  // namespace

bool ForbiddenInDosName(unsigned char c) {
  return c < 32 ||
         std::string_view("*?\"|+,:;<=>[]").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string CopyStem(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot != std::string_view::npos) file_name = file_name.substr(0, dot);
  std::string stem;
  for (const char ch : file_name) {
    if (stem.size() == kStemLength) break;
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c < 0xC0) continue;  // the rest of a character already counted
    if (c >= 'A' && c <= 'Z')
      stem += static_cast<char>(c - 'A' + 'a');
    else
      stem += TypedInStem(c) ? ch : '_';
  }
  return stem;
}

bool IsCopyStem(std::string_view stem) {
  return !stem.empty() && stem.size() <= kStemLength &&
         std::all_of(stem.begin(), stem.end(), [](char ch) {
           const auto c = static_cast<unsigned char>(ch);
           return TypedInStem(c) && !(c >= 'A' && c <= 'Z');
         });
}

}  // namespace marl::formats
