// Text between the program's UTF-8 and Windows' UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace marl {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace marl
