// The command interpreter's work: the tail "/C COPY SOURCE [DESTINATION]" with its DOS
// messages, on the host's file system. The marlcmd program wraps it; a command runs it in
// this process where the host starts no programs.
#pragma once

#include <string>
#include <string_view>

namespace marl {

struct Interpreted {
  int exit_status = 0;   // 0 when a file was copied, 1 otherwise
  std::string messages;  // lines ending in CR LF
};

// The tail is split at blanks and tabs; blanks between double quotes belong to a name, the
// quotes themselves do not. One name alone copies into the current folder.
Interpreted Interpret(std::string_view tail);

struct CopyOutcome {
  bool copied = false;
  std::string messages;
};

CopyOutcome CopyFile(std::string_view source, std::string_view destination);

// `text` with the letters a to z in upper case, as DOS shows names and commands.
std::string Upper(std::string_view text);

}  // namespace marl
