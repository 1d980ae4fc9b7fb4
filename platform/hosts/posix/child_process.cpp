#include "platform/hosts/desktop/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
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

// The processes whose parent is this process, read from /proc.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  const pid_t self = ::getpid();
  DIR* proc = ::opendir("/proc");
  if (!proc) return children;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    // Read with the system's calls: the process may end meanwhile, and its file with it.
    const UniqueFd stat(
        ::open(("/proc/" + std::string(entry->d_name) + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
    if (stat.get() < 0) continue;
    std::array<char, 1024> buffer{};
    const ssize_t n = ::read(stat.get(), buffer.data(), buffer.size() - 1);
    if (n <= 0) continue;
    const std::string text(buffer.data(), static_cast<std::size_t>(n));
    const auto close = text.rfind(')');  // the name in parentheses may hold anything
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self)
      children.push_back(pid);
  }
  ::closedir(proc);
  return children;
}

// Ends the descendants a command left behind that came to this process, the subreaper, when
// their parents ended: each with its group, reaped, until none is left.
void EndLeftDescendants() {
  for (int round = 0; round < 1000; ++round) {
    const std::vector<pid_t> children = Children();
    if (children.empty()) return;
    for (const pid_t child : children) {
      ::kill(-child, SIGKILL);
      ::kill(child, SIGKILL);
    }
    for (const pid_t child : children)
      while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
  }
}

// Ends the process group and reaps the process, unless that was done: no way out of the
// runner, an exception either, leaves it running. The process is reaped only after its group
// was signalled, so that the group's number cannot have gone to another meanwhile. An exit from
// elsewhere meanwhile (the display connection lost) takes the group along.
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
    if (!reaped) Reap(nullptr);
    EndLeftDescendants();
  }
  // Ends what is left of the group, then reaps the process.
  void Reap(int* wait_status) {
    ::kill(-pid, SIGKILL);
    while (waitpid(pid, wait_status, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
  }
  pid_t pid;
  bool reaped = false;
};

}  // namespace

void KillRunningChild() {
  if (const pid_t group = running_group; group > 0) ::kill(-group, SIGKILL);
}

CommandResult RunChild(const ProgramCall& call, const ChildOutput& output,
                       const ChildWatch& watch) {
  CommandResult result;
  if (call.command.empty()) return result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.out_of_memory = errno == ENOMEM || errno == EMFILE || errno == ENFILE;
    return result;
  }
  // Descendants that leave the program's group come to this process when their parents
  // end, not to init, so that they can be ended with it.
#ifdef PR_SET_CHILD_SUBREAPER
  static const bool subreaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  (void)subreaper;
#endif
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

  std::vector<std::string> words = call.command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string& program = call.command.front();
  auto* spawn = posix_spawn;
#ifndef __EMSCRIPTEN__  // whose C library has no search (the page starts no programs)
  if (call.search_path && program.find('/') == std::string::npos) spawn = posix_spawnp;
#endif
  pid_t pid = 0;
  const int status =
      spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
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
  bool breaking = false;
  Clock::time_point break_end{};
  auto end_now = [&] {
    pending.Hand();
    process.Reap(&wait_status);
    result.exit_status = StatusOf(wait_status);
    return result;
  };
  for (;;) {
    if (const CommandStop stop = watch(); stop == CommandStop::kClose) {
      result.stopped = stop;
      return end_now();
    } else if (stop == CommandStop::kBreak && !breaking) {
      // Asked to stop, as Ctrl-Break asks a DOS program; what it writes meanwhile still shows.
      ::kill(-pid, SIGINT);
      breaking = true;
      break_end = Clock::now() + kChildBreakGrace;
      result.stopped = stop;
    }
    if (!exited) {
      // Seen to end but left unreaped: its number stays its own until the group is ended.
      siginfo_t info{};
      const int seen = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
      if ((seen == 0 && info.si_pid == pid) || (seen < 0 && errno == ECHILD)) {
        exited = true;
        drain_end = Clock::now() + kChildDrain;
      }
    }
    const PendingOutput::Pipe pipe =
        pipe_open ? pending.Read(read_end.get()) : PendingOutput::Pipe::kEnded;
    pipe_open = pipe != PendingOutput::Pipe::kEnded;
    if (breaking && (exited || Clock::now() >= break_end)) return end_now();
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
  process.Reap(&wait_status);
  result.exit_status = StatusOf(wait_status);
  return result;
}

}  // namespace marl
