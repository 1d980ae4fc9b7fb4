// The system clipboard, as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marl {

void PutClipboard(std::string_view text);
// The clipboard's text; nothing when it holds none or may not be read.
std::optional<std::string> ReadClipboard();

}  // namespace marl
