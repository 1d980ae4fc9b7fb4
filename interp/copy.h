// COPY of one file to one name, as the interpreter runs it.
#pragma once

#include <string>
#include <string_view>

namespace marl {

struct CopyOutcome {
  bool copied = false;
  std::string messages;  // lines ending in CR LF
};

CopyOutcome CopyFile(std::string_view source, std::string_view destination);

// `text` with the letters a to z in upper case, as DOS shows names and commands.
std::string Upper(std::string_view text);

}  // namespace marl
