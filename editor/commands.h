// The save (F2) and load (F3) commands.
#pragma once

#include <string>

namespace marl {

inline constexpr std::size_t kMaxStemLength = 8;

// Asks for a name on the prompt row; yields at most its first 8 characters.
std::string AskFileStem();
// Each is true when the terrain went into the file or came from it.
bool SaveCommand();
bool LoadCommand();

}  // namespace marl
