#include "platform/hosts/desktop/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hosts/posix/unique_fd.h"

extern char** environ;

namespace marl {
namespace {

using Clock = std::chrono::steady_clock;

// Owns posix_spawn file actions.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Owns posix_spawn attributes.
class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// A descriptor that becomes readable when the process ends, or -1 where there is none.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

int StatusOf(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Output taken from the pipe and not yet handed over.
class PendingOutput {
 public:
  explicit PendingOutput(const ChildOutput& output)
      : output_(output), buffer_(kChildOutputBuffer) {}

  enum class Pipe { kEmpty, kMore, kEnded };

  // Reads what the pipe holds now, up to a buffer's worth, handing it over whenever the
  // buffer fills.
  Pipe Read(int fd) {
    std::size_t taken = 0;
    while (taken < kChildOutputBuffer) {
      if (size_ == buffer_.size()) Hand();
      const ssize_t n = ::read(fd, buffer_.data() + size_, buffer_.size() - size_);
      if (n > 0) {
        size_ += static_cast<std::size_t>(n);
        taken += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Pipe::kEmpty : Pipe::kEnded;
      }
    }
    return Pipe::kMore;
  }

  // Hands the output over when it has waited a tick.
  void HandIfDue() {
    if (size_ > 0 && Clock::now() - since_ >= kChildTick) Hand();
  }

  void Hand() {
    if (size_ > 0) output_(std::string_view(buffer_.data(), size_));
    size_ = 0;
    since_ = Clock::now();
  }

 private:
  const ChildOutput& output_;
  std::vector<char> buffer_;
  std::size_t size_ = 0;
  Clock::time_point since_ = Clock::now();
};

// The process group of the program running now, 0 when none runs.
volatile sig_atomic_t running_group = 0;

void KillRunningGroupAtExit() {
  KillRunningChild();
}

// Ends the process group and reaps the process, unless it was seen to end: no way out of the
// runner, an exception either, leaves it running. An exit from elsewhere meanwhile (the
// display connection lost) takes the group along.
struct ProcessGuard {
  explicit ProcessGuard(pid_t process) : pid(process) {
    static const bool registered = std::atexit(KillRunningGroupAtExit) == 0;
    (void)registered;
    running_group = pid;
  }
  ProcessGuard(const ProcessGuard&) = delete;
  ProcessGuard& operator=(const ProcessGuard&) = delete;
  ~ProcessGuard() {
    running_group = 0;
    if (reaped) return;
    ::kill(-pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_t pid;
  bool reaped = false;
};

}  // namespace

void KillRunningChild() {
  if (const pid_t group = running_group; group > 0) ::kill(-group, SIGKILL);
}

CommandResult RunChild(const std::string& program, const std::string& argument,
                       const ChildOutput& output, const ChildWatch& watch) {
  CommandResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.out_of_memory = errno == ENOMEM || errno == EMFILE || errno == ENFILE;
    return result;
  }
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  fcntl(read_end.get(), F_SETFL, fcntl(read_end.get(), F_GETFL) | O_NONBLOCK);

  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 1);
  posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 2);
  // A group of its own, so that a stop ends everything it started; the signals this program
  // may block or ignore are back to their defaults there.
  SpawnAttributes attributes;
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setflags(attributes.get(),
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(attributes.get(), 0);
  posix_spawnattr_setsigmask(attributes.get(), &none);
  posix_spawnattr_setsigdefault(attributes.get(), &defaults);

  std::string arg0 = program;
  std::string arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int status =
      posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv, environ);
  write_end.Close();
  if (status != 0) {
    result.out_of_memory = status == ENOMEM;
    return result;
  }
  result.started = true;
  ProcessGuard process(pid);
  const UniqueFd pid_fd(OpenPidFd(pid));

  PendingOutput pending(output);
  bool pipe_open = true;
  bool exited = false;
  Clock::time_point drain_end{};
  int wait_status = 0;
  for (;;) {
    if (const CommandStop stop = watch(); stop != CommandStop::kNone) {
      pending.Hand();
      ::kill(-pid, SIGKILL);
      if (!exited) {
        while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
        }
        process.reaped = true;
      }
      result.stopped = stop;
      result.exit_status = StatusOf(wait_status);
      return result;
    }
    if (!exited) {
      const pid_t done = waitpid(pid, &wait_status, WNOHANG);
      if (done == pid || (done < 0 && errno == ECHILD)) {
        exited = process.reaped = true;
        drain_end = Clock::now() + kChildDrain;
      }
    }
    const PendingOutput::Pipe pipe =
        pipe_open ? pending.Read(read_end.get()) : PendingOutput::Pipe::kEnded;
    pipe_open = pipe != PendingOutput::Pipe::kEnded;
    // Once the process has ended, all it wrote is in the pipe: what is there now is read, and
    // output that keeps coming from something it left running only for a moment.
    if (exited && (pipe != PendingOutput::Pipe::kMore || Clock::now() >= drain_end)) break;
    pending.HandIfDue();
    if (pipe == PendingOutput::Pipe::kMore) continue;

    std::array<pollfd, 2> fds_to_poll{pollfd{pipe_open ? read_end.get() : -1, POLLIN, 0},
                                      pollfd{exited ? -1 : pid_fd.get(), POLLIN, 0}};
    // Without a process descriptor the end of the process is seen at the next tick.
    ::poll(fds_to_poll.data(), fds_to_poll.size(), static_cast<int>(kChildTick.count()));
  }
  pending.Hand();
  result.exit_status = StatusOf(wait_status);
  return result;
}

}  // namespace marl
