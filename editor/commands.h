// The save (F2) and load (F3) commands.
#pragma once

#include <optional>
#include <string>

namespace marl {

inline constexpr std::size_t kMaxStemLength = 8;

// Asks for a name on the prompt row; yields at most its first 8 characters.
std::string AskFileStem();
// Each gives the name of the file the terrain went into or came from; nothing when it did
// not.
std::optional<std::string> SaveCommand();
std::optional<std::string> LoadCommand();
// Reads the terrain of the named copy as a load does, without a prompt; false, after its
// message on the prompt row, when it could not.
bool LoadCopy(const std::string& name);

}  // namespace marl
