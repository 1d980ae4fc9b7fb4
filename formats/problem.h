// What a reader of outside input refuses, in words for the user.
#pragma once

#include <string>

namespace marl::formats {

// `line` is the text line it is about (from 1), or 0 when the input is not text.
struct Problem {
  std::string message;
  int line = 0;
};

}  // namespace marl::formats
