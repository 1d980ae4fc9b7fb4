// Starting programs on Win32: command lines built so the C runtime of the started program
// parses them back into exactly the arguments meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marl {

// `argument` quoted for a command line: CommandLineToArgvW and the C runtime give it back
// unchanged, blanks, quotes and backslashes included.
std::wstring QuotedArgument(std::wstring_view argument);

// The command line of `program` started with these arguments.
std::wstring CommandLineOf(std::wstring_view program, const std::vector<std::wstring>& arguments);

// The longest name of a folder a program can be started in.
inline constexpr std::size_t kLongestStartFolder = 258;  // MAX_PATH less a backslash and the end

// The name a program is started in the current folder by: the folder's own, or where that is
// longer than a program can start in, its short (8.3) name; none where neither fits (RunChild
// then says so in its result).
std::optional<std::wstring> StartFolder();

}  // namespace marl
