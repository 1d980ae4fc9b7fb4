// Starting programs on Win32: command lines built so the C runtime of the started program
// parses them back into exactly the arguments meant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marl {

// `argument` quoted for a command line: CommandLineToArgvW and the C runtime give it back
// unchanged, blanks, quotes and backslashes included.
std::wstring QuotedArgument(std::wstring_view argument);

// The command line of `program` started with these arguments.
std::wstring CommandLineOf(std::wstring_view program, const std::vector<std::wstring>& arguments);

}  // namespace marl
