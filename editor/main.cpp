// marledit: the terrain editor, in a window on the desktop.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "editor/main_loop.h"
#include "platform/hosts/desktop/desktop_host.h"
#include "platform/hosts/desktop/desktop_options.h"
#include "platform/program.h"
#include "platform/program_end.h"

int main(int argc, char** argv) {
  marl::DesktopOptions options;
  std::vector<std::string> problems;
  marl::ReadSettingsFile(marl::SettingsPath(), options, problems);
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
      std::fputs(marl::HelpText().c_str(), stdout);
      return 0;
    case marl::StartAction::kVersion:
      std::printf("marledit %s\n", std::string(marl::ProgramVersion()).c_str());
      return 0;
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
    const auto first_run = [&] {
      marl::ShowStartMessages(messages, start_status);
      marl::EditorMain();
    };
    int status = marl::RunProgram(*host, first_run, options);
    options.open_copy.clear();  // a copy named at the start belongs to the first run
    // The game dropped onto the missing-game report: the editor starts again there, in the
    // same window, and the folder becomes the settings file's dir.
    while (const auto folder = marl::TakeDroppedFolder()) {
      std::error_code error;
      std::filesystem::current_path(*folder, error);
      if (error) {
        std::fprintf(stderr, "marledit: cannot change to %s: %s\n", folder->c_str(),
                     error.message().c_str());
        return 2;
      }
      std::string problem;
      if (!marl::RememberDir(marl::SettingsPath(), std::filesystem::current_path(error), problem))
        std::fprintf(stderr, "marledit: %s\n", problem.c_str());
      status = marl::RunProgram(*host, marl::EditorMain, options);
    }
    return status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "marledit: %s\n", error.what());
    return 1;
  }
}
