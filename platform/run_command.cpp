#include "platform/run_command.h"

#include <cstdlib>
#include <filesystem>

#include "platform/current_host.h"
#include "platform/display.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/host.h"
#include "platform/interpreter.h"
#include "platform/program_end.h"
#include "platform/text_screen.h"

namespace marl {
namespace {

std::string default_interpreter;

#ifndef _WIN32
// The interpreter of an installed program lives in ../libexec/marledit; in the build
// folder it sits beside the program.
std::string BesideThisProgram(const char* name) {
  FileSystem& files = HostFileSystem();
  const std::filesystem::path folder = files.ProgramFolder();
  if (folder.empty()) return name;
  const auto installed = folder.parent_path() / "libexec" / "marledit" / name;
  if (files.Status(installed).kind != EntryKind::kMissing) return installed.string();
  return (folder / name).string();
}
#endif

void ShowOutput(std::string_view bytes) {
  WriteConsole(bytes);
  FlushDisplay();
}

}  // namespace

void SetDefaultInterpreter(std::string path) {
  default_interpreter = std::move(path);
}

std::string InterpreterPath() {
#ifdef _WIN32
  // Windows always has a COMSPEC, cmd.exe, which expands %NAME% and takes & and ^ as its own
  // even in quotes, while DOS names may hold them: the copy is always made by our own
  // interpreter beside the program, which takes the tail as it is.
  if (!default_interpreter.empty()) return default_interpreter;
  const std::filesystem::path folder = HostFileSystem().ProgramFolder();
  const std::u8string path = (folder.empty() ? "marlcmd.exe" : folder / "marlcmd.exe").u8string();
  return {reinterpret_cast<const char*>(path.data()), path.size()};  // as UTF-8
#else
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) return comspec;
  if (!default_interpreter.empty()) return default_interpreter;
  return BesideThisProgram("marlcmd");
#endif
}

std::string InterpreterName() {
  const std::string path = InterpreterPath();
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int RunCommand(std::string_view command_line) {
  if (command_line.size() > kMaxCommandLine) RaiseError(kIllegalFunctionCall);
  FlushDisplay();
  Host& host = CurrentHost();
  const std::string tail = "/C " + std::string(command_line);
  int status = 0;
  if (host.StartsPrograms()) {
    const std::string program = InterpreterPath();
    const CommandResult result = host.Spawn({{program, tail}}, ShowOutput);
#ifdef _WIN32
    const std::u8string utf8(program.begin(), program.end());
    if (!result.started && !result.out_of_memory &&
        HostFileSystem().Status(std::filesystem::path(utf8)).kind == EntryKind::kMissing)
      return kInterpreterMissing;
#endif
    if (!result.started)
      RaiseError(result.out_of_memory          ? kOutOfMemory
                 : result.folder_name_too_long ? kBadFileName
                                               : kIllegalFunctionCall);
    if (result.stopped == CommandStop::kClose) EndProgram();
    // Ctrl-Break stopped the interpreter: as under DOS, the command failed.
    status =
        result.stopped == CommandStop::kBreak && result.exit_status == 0 ? 1 : result.exit_status;
  } else {
    // The interpreter's own work, done here and showing as its output would.
    const Interpreted result = Interpret(tail);
    ShowOutput(result.messages);
    status = result.exit_status;
  }
  if (TextRow() > kScrollRows) WriteText("", true);
  FlushDisplay();
  return status;
}

}  // namespace marl
