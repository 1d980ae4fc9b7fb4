// The save (F2) and load (F3) commands.
#pragma once

#include <string>

namespace marl {

inline constexpr std::size_t kMaxStemLength = 8;

// Asks for a name on the prompt row; yields at most its first 8 characters.
std::string AskFileStem();
void SaveCommand();
void LoadCommand();

}  // namespace marl
