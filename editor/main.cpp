// marledit: the terrain editor, in a window on the desktop.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "editor/main_loop.h"
#include "platform/file_system.h"
#include "platform/hosts/desktop/desktop_host.h"
#include "platform/hosts/desktop/desktop_options.h"
#include "platform/program.h"
#include "platform/program_end.h"
#include "platform/standard_output.h"

namespace {

// --help and --version: status 1, and a line on standard error, when standard output does
// not take the text.
int Show(const std::string& text) {
  if (std::string cause; !marl::WriteStandardOutput(text, cause)) {
    std::fprintf(stderr, "marledit: cannot write to standard output: %s\n", cause.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  marl::DesktopOptions options;
  std::vector<std::string> problems;
  marl::FileSystem& files = marl::HostFileSystem();
  marl::ReadSettingsFile(files, marl::SettingsPath(), options, problems);
  // What the start has to say: on standard error at once, and in the window too where the
  // user started from the desktop.
  std::vector<std::string> messages;
  for (const auto& problem : problems) {
    messages.push_back("marledit: " + problem);
    std::fprintf(stderr, "%s\n", messages.back().c_str());
  }
  std::string errors;
  switch (marl::ParseCommandLine(argc, argv, options, errors)) {
    case marl::StartAction::kBadUsage:
      std::fputs(errors.c_str(), stderr);
      return 2;
    case marl::StartAction::kHelp:
      return Show(marl::HelpText());
    case marl::StartAction::kVersion:
      return Show("marledit " + std::string(marl::ProgramVersion()) + "\n");
    case marl::StartAction::kRun:
      break;
  }
  int start_status = 0;  // non-zero: the start cannot go on
  if (!options.dir.empty()) {
    std::error_code error;
    std::filesystem::current_path(options.dir, error);
    if (error) {
      messages.push_back("marledit: cannot change to " + options.dir + ": " + error.message());
      std::fprintf(stderr, "%s\n", messages.back().c_str());
      start_status = 2;
    }
  }
  try {
    const auto host = marl::MakeDesktopHost(options);
    if (!host->StartedFromDesktop()) {
      if (start_status != 0) return start_status;
      messages.clear();  // standard error has them
    }
    const auto run = [&] {
      marl::ShowStartMessages(messages, start_status);
      marl::EditorMain();
    };
    int status = marl::RunProgram(*host, run, options);
    options.open_copy.clear();  // a copy named at the start belongs to the first run
    // The game dropped onto the window (the missing-game report, the start's messages): the
    // editor starts again there, in the same window, and the folder becomes the settings
    // file's dir. What stands in the way shows in the window first, as the start's messages.
    while (const auto folder = marl::TakeDroppedFolder()) {
      messages.clear();
      start_status = 0;
      std::error_code error;
      std::filesystem::current_path(*folder, error);
      std::string problem;
      if (error) {
        messages.push_back("marledit: cannot change to " + *folder + ": " + error.message());
        start_status = 2;
      } else if (!marl::RememberDir(files, marl::SettingsPath(),
                                    std::filesystem::current_path(error), problem)) {
        messages.push_back("marledit: " + problem);
      }
      for (const auto& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
      status = marl::RunProgram(*host, run, options);
    }
    return status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "marledit: %s\n", error.what());
    return 1;
  }
}
