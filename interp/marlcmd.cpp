// marlcmd: the command interpreter the editor runs for the copy of its save command.
//   marlcmd "/C copy SOURCE DESTINATION"
// A name in double quotes may hold blanks.
// Writes DOS-style messages and exits with 0 when a file was copied, 1 otherwise.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <string>

#include "platform/interpreter.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(1, _O_BINARY);  // the messages carry their own CR LF
#endif
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  const marl::Interpreted result = marl::Interpret(tail);
  std::fwrite(result.messages.data(), 1, result.messages.size(), stdout);
  std::fflush(stdout);
  return result.exit_status;
}
