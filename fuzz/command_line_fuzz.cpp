// The command line, any arguments (the input's NUL bytes separate them): a parse gives its
// options or exactly one message and the usage line.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/hosts/desktop/desktop_options.h"

using marl::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The program's name comes first, as in a real argument list.
  std::vector<std::string> storage{"marledit"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      storage.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // The last argument has no NUL after it. "a", NUL, "b" gives two arguments, "a", NUL gives "a"
  // and an empty one, and empty input gives none.
  if (size > 0) storage.push_back(current);
  // The pointers are taken only once the storage is complete, because a vector that grows may move
  // its strings.
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  // The closing null is not counted in the argument count passed below.
  argv.push_back(nullptr);

  marl::DesktopOptions options;
  std::string errors;
  const marl::StartAction action =
      marl::ParseCommandLine(static_cast<int>(storage.size()), argv.data(), options, errors);
  if (action == marl::StartAction::kBadUsage) {
    Check(errors.starts_with("marledit: ") && errors.ends_with(marl::kUsage),
          "a bad line gives a message and the usage", errors);
    const std::string message = errors.substr(0, errors.size() - marl::kUsage.size());
    // The first newline must also be the last character, so a second message line fails the check.
    Check(message.find('\n') == message.size() - 1, "exactly one message", errors);
  } else {
    Check(errors.empty(), "a good line gives no message", errors);
    Check(options.scale >= 0 && options.scale <= marl::kMaxWindowScale, "the scale is allowed");
  }

  // The parse starts afresh each time: the same line gives the same result.
  marl::DesktopOptions again;
  std::string errors_again;
  // The second parse gets its own strings, separate from the buffers the first one was given.
  std::vector<std::string> copy = storage;
  std::vector<char*> argv_again;
  for (std::string& s : copy) argv_again.push_back(s.data());
  argv_again.push_back(nullptr);
  Check(marl::ParseCommandLine(static_cast<int>(copy.size()), argv_again.data(), again,
                               errors_again) == action &&
            errors_again == errors && again.dir == options.dir && again.scale == options.scale,
        "a parse is a function of the line");
  return 0;
}
