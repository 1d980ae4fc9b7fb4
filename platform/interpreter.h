// The command interpreter's work: the tail "/C COPY SOURCE [DESTINATION]" with its DOS
// messages, on the host's file system. The marlcmd program wraps it; a command runs it in
// this process where the host starts no programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace marl {

struct Interpreted {
  int exit_status = 0;   // 0 when a file was copied, 1 otherwise
  std::string messages;  // lines ending in CR LF
};

// The tail is split at blanks and tabs (CommandWords). One name alone copies into the current
// folder.
Interpreted Interpret(std::string_view tail);

// A command tail's words: split at blanks and tabs; blanks between double quotes belong to a
// word, the quotes themselves do not.
std::vector<std::string> CommandWords(std::string_view tail);

struct CopyOutcome {
  bool copied = false;
  std::string messages;
};

// The copy is written under a name of its own beside the target and takes the target's name
// only once every byte is on the device: a copy that fails leaves an earlier file of that name
// as it was, and no file of its own.
CopyOutcome CopyFile(std::string_view source, std::string_view destination);

// Removes what a copy from `source` to `destination` that was cut short may have left beside
// its target, under the name it writes until it is complete.
void RemoveCopyInProgress(std::string_view source, std::string_view destination);

// `text` with the letters a to z in upper case, as DOS shows names and commands.
std::string Upper(std::string_view text);

}  // namespace marl
