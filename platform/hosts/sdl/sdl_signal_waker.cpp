/*
 * A thread polls the ending signal's descriptor and a pipe; the signal makes it push one SDL
 * event, and the destructor's byte in the pipe makes it finish.
 */
#include "platform/hosts/sdl/sdl_signal_waker.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/hosts/posix/end_signals.h"

namespace marl {
namespace {

std::array<int, 2> NewPipe() {
  std::array<int, 2> fds{-1, -1};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) fds = {-1, -1};
  return fds;
}

}  // namespace

SdlSignalWaker::SdlSignalWaker() : SdlSignalWaker(NewPipe()) {}

SdlSignalWaker::SdlSignalWaker(std::array<int, 2> stop)
    : stop_read_(stop[0]), stop_write_(stop[1]) {
  // Without a pipe the thread could not be told to stop, so none is started.
  if (stop_read_.get() >= 0) thread_ = std::thread([this] { Run(); });
}

SdlSignalWaker::~SdlSignalWaker() {
  if (!thread_.joinable()) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(stop_write_.get(), &byte, 1);
  // Joined before the descriptors it polls are closed.
  thread_.join();
}

void SdlSignalWaker::Run() {
  pollfd fds[2] = {{EndSignalFd(), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
  while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
  if (fds[0].revents == 0) return;
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

}  // namespace marl
