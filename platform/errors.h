// Error numbers and their fixed messages, and the two ways a run is cut short: an error
// (which ends in the fatal report, or in a message where a command catches it) and the
// program's end.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/error_numbers.h"

namespace marl {

// The fixed message of an error number ("Unprintable error" for one not in the table).
std::string_view ErrorMessage(int number);

// Where an error was raised, as the report names it: segment and offset, each 16 bits.
struct ErrorLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};
ErrorLocation LocationOf(const std::source_location& where);
std::string FormatLocation(ErrorLocation location);  // "SSSS:OOOO", uppercase hex

struct RuntimeError {
  int number;
  ErrorLocation location;
};

// Thrown by EndProgram and caught where the program was started.
struct ProgramExit {
  int status;
};

[[noreturn]] void RaiseError(int number,
                             std::source_location where = std::source_location::current());

}  // namespace marl
