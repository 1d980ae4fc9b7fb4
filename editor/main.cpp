// marledit: the terrain editor, in a window on the desktop.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "editor/main_loop.h"
#include "platform/hosts/desktop/desktop_host.h"
#include "platform/hosts/desktop/desktop_options.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  marl::DesktopOptions options;
  std::vector<std::string> problems;
  marl::ReadSettingsFile(marl::SettingsPath(), options, problems);
  for (const auto& problem : problems) std::fprintf(stderr, "marledit: %s\n", problem.c_str());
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
  if (!options.dir.empty()) {
    std::error_code error;
    std::filesystem::current_path(options.dir, error);
    if (error) {
      std::fprintf(stderr, "marledit: cannot change to %s: %s\n", options.dir.c_str(),
                   error.message().c_str());
      return 2;
    }
  }
  try {
    const auto host = marl::MakeDesktopHost(options);
    return marl::RunProgram(*host, marl::EditorMain);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "marledit: %s\n", error.what());
    return 1;
  }
}
