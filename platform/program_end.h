// Program services: the normal end, the end after an error, and standard output.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/current_host.h"
#include "platform/errors.h"

namespace marl {

class Host;

inline constexpr std::string_view kModuleName = "MARLEDIT";

// What the end needs to know of the host's streams, taken once at the start.
void TakeStreamsOf(Host& host);

bool StdinRedirected();
bool StdoutRedirected();

// A line that tells the user what to do about the missing game file about to be reported;
// it goes beside the report, which itself stays as it is. In a window that takes drops the
// report then also says that a drop of the game or its folder will do.
void ExplainReport(std::string_view line);

// The folder of a game dropped onto the window while the missing-game report showed, which
// ended that run with the window kept; taken once. The next run starts there.
std::optional<std::string> TakeDroppedFolder();

// Writes to standard output; when it is not redirected the text also shows on the screen.
void WriteStdout(std::string_view bytes);

// Messages of the start (a setting skipped, a folder that is not there), each a line already
// written to standard error, shown where a user started from the desktop sees them: in the
// program's window, until a key. With `end_status` 0 the program then goes on; otherwise it
// ends with that status. Elsewhere nothing is shown, and a non-zero `end_status` ends at once.
void ShowStartMessages(std::span<const std::string> lines, int end_status);

// Normal end: closes the display the program opened and returns `exit_status`.
[[noreturn]] void EndProgram(int exit_status = 0);
// The report of an error and the end of the program, with the error's number as the status.
[[noreturn]] void FatalErrorReport(int number, ErrorLocation location);
// Ctrl-C or Ctrl-Break: "*Break*" and the end, as the tail of the report.
[[noreturn]] void BreakProgram();

}  // namespace marl
