// marlcmd: the command interpreter the editor runs for the copy of its save command.
//   marlcmd "/C copy SOURCE DESTINATION"
// A name in double quotes may hold blanks.
// Writes DOS-style messages and exits with 0 when a file was copied, 1 otherwise.
#include <unistd.h>

#include <string>

#include "platform/interpreter.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  const marl::Interpreted result = marl::Interpret(tail);
  const std::string& text = result.messages;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(1, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return result.exit_status;
}
