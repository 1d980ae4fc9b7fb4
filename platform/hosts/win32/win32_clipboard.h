// The Windows clipboard as UTF-8 text.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace marl {

// Puts `text` on the clipboard as Unicode text, owned by `window`; false when the clipboard
// could not be opened or the memory not had.
bool PutWindowsClipboard(HWND window, std::string_view text);
// The clipboard's Unicode text; nothing when it holds none or cannot be opened.
std::optional<std::string> ReadWindowsClipboard(HWND window);

}  // namespace marl
