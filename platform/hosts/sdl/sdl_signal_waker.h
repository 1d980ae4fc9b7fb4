// An ending signal turned into an SDL event, so that a wait for the window's events wakes for
// it: a thread of its own waits for the signal while this lives.
#pragma once

#include <array>
#include <thread>

#include "platform/hosts/posix/unique_fd.h"

namespace marl {

class SdlSignalWaker {
 public:
  SdlSignalWaker();
  SdlSignalWaker(const SdlSignalWaker&) = delete;
  SdlSignalWaker& operator=(const SdlSignalWaker&) = delete;
  ~SdlSignalWaker();

 private:
  explicit SdlSignalWaker(std::array<int, 2> stop);
  void Run();

  UniqueFd stop_read_;
  UniqueFd stop_write_;
  std::thread thread_;
};

}  // namespace marl
