#include "platform/hosts/win32/win32_spawn.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/hosts/desktop/child_process.h"
#include "platform/hosts/win32/win32_handle.h"
#include "platform/hosts/win32/win32_text.h"

namespace marl {
namespace {

using Clock = std::chrono::steady_clock;

// The job of the program running now, null when none runs. A job with this limit ends all
// its processes when its last handle closes, as it does when this process ends.
std::atomic<HANDLE> running_job = nullptr;

UniqueHandle KillingJob() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.valid()) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  return job;
}

// The job is the running one while this lives.
struct RunningJob {
  explicit RunningJob(HANDLE job) { running_job = job; }
  RunningJob(const RunningJob&) = delete;
  RunningJob& operator=(const RunningJob&) = delete;
  ~RunningJob() { running_job = nullptr; }
};

// Output taken from the pipe and not yet handed over.
class PendingOutput {
 public:
  explicit PendingOutput(const ChildOutput& output) : output_(output) {}

  enum class Pipe { kEmpty, kMore, kEnded };

  // Reads what the pipe holds now, without waiting for more.
  Pipe Read(HANDLE pipe) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return Pipe::kEnded;
    if (available == 0) return Pipe::kEmpty;
    const std::size_t size = buffer_.size();
    const DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(kChildOutputBuffer));
    buffer_.resize(size + wanted);
    DWORD n = 0;
    if (!ReadFile(pipe, buffer_.data() + size, wanted, &n, nullptr)) n = 0;
    buffer_.resize(size + n);
    if (buffer_.size() >= kChildOutputBuffer) Hand();
    return n == 0 ? Pipe::kEnded : Pipe::kMore;
  }

  // Hands the output over when it has waited a tick.
  void HandIfDue() {
    if (!buffer_.empty() && Clock::now() - since_ >= kChildTick) Hand();
  }

  void Hand() {
    if (!buffer_.empty()) output_(std::string_view(buffer_.data(), buffer_.size()));
    buffer_.clear();
    since_ = Clock::now();
  }

 private:
  const ChildOutput& output_;
  std::vector<char> buffer_;
  Clock::time_point since_ = Clock::now();
};

bool OutOfMemory(DWORD error) {
  return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ||
         error == ERROR_NO_SYSTEM_RESOURCES;
}

}  // namespace

std::wstring QuotedArgument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  // Backslashes are literal unless a quote follows them: before a quote (the argument's own
  // or the closing one) each is doubled.
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = 2 * backslashes + 1;
    quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring CommandLineOf(std::wstring_view program, const std::vector<std::wstring>& arguments) {
  // The program's name is read up to the closing quote, without escapes; Windows names
  // cannot hold a quote.
  std::wstring line = L"\"" + std::wstring(program) + L"\"";
  for (const std::wstring& argument : arguments) line += L" " + QuotedArgument(argument);
  return line;
}

std::optional<std::wstring> StartFolder() {
  std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
  folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
  if (folder.empty()) return std::nullopt;
  if (folder.size() <= kLongestStartFolder) return folder;
  std::wstring short_name(GetShortPathNameW(folder.c_str(), nullptr, 0), L'\0');
  short_name.resize(
      GetShortPathNameW(folder.c_str(), short_name.data(), static_cast<DWORD>(short_name.size())));
  if (short_name.empty() || short_name.size() > kLongestStartFolder) return std::nullopt;
  return short_name;
}

void KillRunningChild() {
  if (const HANDLE job = running_job) TerminateJobObject(job, 1);
}

CommandResult RunChild(const ProgramCall& call, const ChildOutput& output,
                       const ChildWatch& watch) {
  CommandResult result;
  if (call.command.empty()) return result;
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_handle = nullptr;
  HANDLE write_handle = nullptr;
  if (!CreatePipe(&read_handle, &write_handle, &inherited, 0)) {
    result.out_of_memory = OutOfMemory(GetLastError());
    return result;
  }
  UniqueHandle read_end(read_handle);
  UniqueHandle write_end(write_handle);
  SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
  UniqueHandle no_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, OPEN_EXISTING, 0, nullptr));
  // Everything the program starts belongs to its job, so a stop ends them all.
  const UniqueHandle job = KillingJob();

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = no_input.get();
  startup.hStdOutput = write_end.get();
  startup.hStdError = write_end.get();
  const std::wstring application = WideFromUtf8(call.command.front());
  std::vector<std::wstring> arguments;
  for (std::size_t i = 1; i < call.command.size(); ++i)
    arguments.push_back(WideFromUtf8(call.command[i]));
  std::wstring command_line = CommandLineOf(application, arguments);
  // Named without a folder, the system looks for the program itself (adding .exe), as for a
  // command the user types.
  const bool search = call.search_path && application.find_first_of(L"\\/:") == std::wstring::npos;
  const std::optional<std::wstring> folder = StartFolder();
  if (!folder) {
    result.folder_name_too_long = true;
    return result;
  }
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessW(search ? nullptr : application.c_str(), command_line.data(), nullptr, nullptr,
                     TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT,
                     nullptr, folder->c_str(), &startup, &process);
  const DWORD error = GetLastError();
  write_end.Close();
  no_input.Close();
  if (!started) {
    result.out_of_memory = OutOfMemory(error);
    return result;
  }
  const UniqueHandle process_handle(process.hProcess);
  const UniqueHandle thread_handle(process.hThread);
  if (job.valid()) AssignProcessToJobObject(job.get(), process_handle.get());
  const RunningJob running(job.get());
  ResumeThread(thread_handle.get());
  result.started = true;

  const auto status = [&] {
    DWORD code = 0;
    GetExitCodeProcess(process_handle.get(), &code);
    return static_cast<int>(code);
  };
  PendingOutput pending(output);
  bool pipe_open = true;
  bool exited = false;
  Clock::time_point drain_end{};
  for (;;) {
    if (const CommandStop stop = watch(); stop != CommandStop::kNone) {
      pending.Hand();
      if (job.valid()) TerminateJobObject(job.get(), 1);
      TerminateProcess(process_handle.get(), 1);
      WaitForSingleObject(process_handle.get(), INFINITE);
      result.stopped = stop;
      result.exit_status = status();
      return result;
    }
    if (!exited && WaitForSingleObject(process_handle.get(), 0) == WAIT_OBJECT_0) {
      exited = true;
      drain_end = Clock::now() + kChildDrain;
    }
    const PendingOutput::Pipe pipe =
        pipe_open ? pending.Read(read_end.get()) : PendingOutput::Pipe::kEnded;
    pipe_open = pipe != PendingOutput::Pipe::kEnded;
    // Once the process has ended, all it wrote is in the pipe: what is there now is read, and
    // output that keeps coming from something it left running only for a moment.
    if (exited && (pipe != PendingOutput::Pipe::kMore || Clock::now() >= drain_end)) break;
    pending.HandIfDue();
    if (pipe == PendingOutput::Pipe::kMore) continue;
    // A pipe cannot be waited on: the process's end or a message for the window wakes this,
    // else the next tick looks at the pipe again.
    const HANDLE waits[] = {process_handle.get()};
    MsgWaitForMultipleObjects(exited ? 0 : 1, waits, FALSE, static_cast<DWORD>(kChildTick.count()),
                              QS_ALLINPUT);
  }
  pending.Hand();
  result.exit_status = status();
  return result;
}

}  // namespace marl
