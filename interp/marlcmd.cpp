// marlcmd: the command interpreter the editor runs for the copy of its save command.
//   marlcmd "/C copy SOURCE DESTINATION"
// A name in double quotes may hold blanks.
// Writes DOS-style messages and exits with 0 when a file was copied, 1 otherwise.
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "interp/copy.h"

namespace {

constexpr int kNothingCopied = 1;

// The words of the tail, split at blanks and tabs; blanks between double quotes belong to
// the word, the quotes themselves do not.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while ((i = text.find_first_not_of(" \t", i)) != std::string_view::npos) {
    std::string word;
    bool quoted = false;
    for (; i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t')); ++i) {
      if (text[i] == '"')
        quoted = !quoted;
      else
        word += text[i];
    }
    words.push_back(std::move(word));
  }
  return words;
}

int Say(std::string_view text, int status) {
  std::string line(text);
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(1, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A file that outgrows the size limit gives a failed write, handled as a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  const std::vector<std::string> words = Words(tail);
  if (words.size() < 2 || marl::Upper(words[0]) != "/C")
    return Say("Bad command or file name\r\n", kNothingCopied);
  if (marl::Upper(words[1]) != "COPY") return Say("Bad command or file name\r\n", kNothingCopied);
  if (words.size() < 3) return Say("Required parameter missing\r\n", kNothingCopied);
  if (words.size() > 4) return Say("Too many parameters\r\n", kNothingCopied);
  // One name alone copies into the current directory under the same name.
  const std::string destination = words.size() == 4 ? words[3] : ".";
  const marl::CopyOutcome outcome = marl::CopyFile(words[2], destination);
  return Say(outcome.messages, outcome.copied ? 0 : kNothingCopied);
}
