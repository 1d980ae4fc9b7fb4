// Text that a program's standard output must take whole (its --help, --version or listing).
// A reader that has gone, a full disk or a closed stream is a failure to report, never the
// program's silent end. Each host machine supplies it.
#pragma once

#include <string>
#include <string_view>

namespace marl {

// False, with the system's words for the cause, when not all of `text` reached the stream.
bool WriteStandardOutput(std::string_view text, std::string& cause);

}  // namespace marl
