// Console input: one typed item, read with the line editor on the text grid.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/line_model.h"

namespace marl {

// Writes `prompt` and "? " at the text cursor, reads lines until one holds exactly one item
// ("Redo from start" otherwise) and yields that item.
std::string ReadConsoleItem(std::string_view prompt);

// Reads one line with the line editor, echoing at the text cursor; Enter ends it. `asks` says
// what the line is for, to a host that labels its own field for it.
std::string ReadConsoleLine(std::string_view asks = "Name");

// The one item of a line, or nullopt when anything but the end of the line follows it.
std::optional<std::string> TakeItem(std::string_view line);

}  // namespace marl
