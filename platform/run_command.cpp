#include "platform/run_command.h"

#include <cstdlib>
#include <filesystem>

#include "platform/display.h"
#include "platform/errors.h"
#include "platform/host.h"
#include "platform/program.h"

namespace marl {
namespace {

std::string default_interpreter;

std::string BesideThisProgram(const char* name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return name;
  return (self.parent_path() / name).string();
}

}  // namespace

void SetDefaultInterpreter(std::string path) {
  default_interpreter = std::move(path);
}

std::string InterpreterPath() {
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) return comspec;
  if (!default_interpreter.empty()) return default_interpreter;
  return BesideThisProgram("marlcmd");
}

int RunCommand(std::string_view command_line) {
  if (command_line.size() > kMaxCommandLine) RaiseError(kIllegalFunctionCall);
  FlushDisplay();
  const CommandResult result = CurrentHost().RunProgram(
      InterpreterPath(), "/C " + std::string(command_line), [](std::string_view bytes) {
        WriteConsole(bytes);
        FlushDisplay();
      });
  if (!result.started) RaiseError(result.out_of_memory ? kOutOfMemory : kIllegalFunctionCall);
  if (result.stopped == CommandStop::kClose) EndProgram();
  if (result.stopped == CommandStop::kBreak) BreakProgram();
  if (TextRow() > kScrollRows) WriteText("", true);
  FlushDisplay();
  return result.exit_status;
}

}  // namespace marl
