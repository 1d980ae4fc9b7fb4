// The save (F2), load (F3) and reference (F4) commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editor/state.h"

namespace marl {

inline constexpr std::size_t kMaxStemLength = 8;

// A command's message on the prompt row, until a key is pressed when `until_key`.
void ShowPromptMessage(std::string_view message, bool until_key);
// After a command: the prompt row cleared and the view drawn again.
void FinishCommand();

// Asks for a name on the prompt row; yields at most its first 8 characters.
std::string AskFileStem();
// Each gives the name of the file the terrain went into or came from; nothing when it did
// not.
std::optional<std::string> SaveCommand();
std::optional<std::string> LoadCommand();
// Reads the terrain of the named copy as a load does, without a prompt; false, after its
// message on the prompt row, when it could not.
bool LoadCopy(const std::string& name);
// Reads another copy's terrain as the reference, by the load's name rules, into `reference`;
// an empty name removes it. Never creates or changes a file.
void ReferenceCommand(std::optional<HeightArray>& reference);

}  // namespace marl
