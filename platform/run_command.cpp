#include "platform/run_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/display.h"
#include "platform/errors.h"
#include "platform/program.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace marl {
namespace {

std::string default_interpreter;

std::string BesideThisProgram(const char* name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return name;
  return (self.parent_path() / name).string();
}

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

}  // namespace

void SetDefaultInterpreter(std::string path) {
  default_interpreter = std::move(path);
}

std::string InterpreterPath() {
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) return comspec;
  if (!default_interpreter.empty()) return default_interpreter;
  return BesideThisProgram("marlcmd");
}

CommandResult SpawnAndCapture(const std::string& program, const std::string& argument) {
  CommandResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    result.out_of_memory = errno == ENOMEM || errno == EMFILE || errno == ENFILE;
    return result;
  }
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 1);
  posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), 2);
  std::string arg0 = program;
  std::string arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int status = posix_spawn(&pid, program.c_str(), actions.get(), nullptr, argv, environ);
  write_end.Close();
  if (status != 0) {
    result.out_of_memory = status == ENOMEM;
    return result;
  }
  result.started = true;
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t n = ::read(read_end.get(), buffer.data(), buffer.size());
    if (n > 0) {
      result.output.append(buffer.data(), static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  result.exit_status =
      WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

int RunCommand(std::string_view command_line) {
  if (command_line.size() > kMaxCommandLine) RaiseError(kIllegalFunctionCall);
  FlushDisplay();
  const CommandResult result =
      CurrentHost().RunProgram(InterpreterPath(), "/C " + std::string(command_line));
  if (!result.started) RaiseError(result.out_of_memory ? kOutOfMemory : kIllegalFunctionCall);
  WriteConsole(result.output);
  if (TextRow() > kScrollRows) WriteText("", true);
  FlushDisplay();
  return result.exit_status;
}

}  // namespace marl
