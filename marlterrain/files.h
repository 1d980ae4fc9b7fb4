// marlterrain's files and messages: each input a regular file, opened so that nothing can make
// it wait and read no further than its kind may hold; each output made new beside its name,
// exclusively, and renamed into place, replacing only a regular file and keeping its mode.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "platform/file_system.h"

namespace marl::terrain {

inline constexpr int kFileStatus = 1;
inline constexpr int kUsageStatus = 2;

struct Arg {
  std::string text;  // as given, UTF-8, for messages
  std::filesystem::path path;
};

// What ends a command: its status, the message said.
struct Failed {
  int status;
};

// One line on standard error: "marlterrain: NAME[:LINE]: message".
void Say(const std::string& name, const std::string& message, int line = 0);
[[noreturn]] void Fail(const Arg& file, const std::string& message, int status = kFileStatus,
                       int line = 0);
// A wrong command line: one line too, pointing to the help.
[[noreturn]] void Usage(const std::string& message);

// The system's words for a file system's error.
std::string Cause(int error);

// An input file, open: refused unless it is a regular file.
class Input {
 public:
  explicit Input(const Arg& arg);
  const Arg& arg() const { return *arg_; }
  std::uint64_t size() const { return size_; }
  // At most `count` bytes from `offset`, fewer where the file ends.
  formats::Bytes Read(std::uint64_t offset, std::size_t count);
  // The whole file, refused unread when it is larger than `most` bytes.
  formats::Bytes ReadAll(std::uint64_t most);

 private:
  const Arg* arg_;
  std::unique_ptr<OpenFile> file_;
  std::uint64_t size_ = 0;
};

// An output on its way: a file made new beside OUT, renamed into place by Commit; removed if
// Commit is never reached.
class Output {
 public:
  // Refuses an OUT that is one of the inputs, that exists without `force`, or that is not a
  // regular file.
  Output(const Arg& out, const std::vector<const Arg*>& inputs, bool force);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();
  void Write(formats::ByteView bytes);
  void Commit();

 private:
  const Arg* out_;
  std::filesystem::path temporary_;
  std::unique_ptr<OpenFile> file_;
  std::uint64_t written_ = 0;
};

void WriteOut(const Arg& out, const std::vector<const Arg*>& inputs, bool force,
              formats::ByteView bytes);

}  // namespace marl::terrain
