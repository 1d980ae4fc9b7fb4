#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/hosts/desktop/desktop_options.h"

namespace marl {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Applies one "key = value"; an empty message when it was understood.
std::string ApplyLine(std::string_view key, std::string_view value, DesktopOptions& options) {
  if (key == "dir") {
    if (value.empty()) return "dir needs a folder";
    options.dir = ExpandHome(value);
  } else if (key == "fullscreen") {
    if (value == "yes") {
      options.fullscreen = true;
    } else if (value == "no") {
      options.fullscreen = false;
    } else {
      return "fullscreen is yes or no, not '" + std::string(value) + "'";
    }
  } else if (key == "scale") {
    if (!ParseScale(value, options.scale))
      return "scale is a whole number from 1 to 16, not '" + std::string(value) + "'";
  } else if (key == "aspect") {
    if (!ParseAspect(value, options.aspect))
      return "aspect is 4:3 or square, not '" + std::string(value) + "'";
  } else if (key == "strokes") {
    if (!ParseStrokes(value, options.joined_strokes))
      return "strokes is joined or points, not '" + std::string(value) + "'";
  } else {
    return "unknown setting '" + std::string(key) + "'";
  }
  return {};
}

}  // namespace

std::filesystem::path SettingsPath() {
  std::filesystem::path base;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return base / "marledit" / "marledit.conf";
}

std::string StartHint() {
  std::string settings = SettingsPath().string();
  if (settings.empty()) settings = "~/.config/marledit/marledit.conf";
  return "marledit works on vandrel2.exe in the folder it starts in: choose the folder with "
         "--dir=PATH, or with a line dir = PATH in " +
         settings + ". No game at hand? marledit-sample makes a sample landscape.";
}

void ApplySettings(std::string_view text, std::string_view name, DesktopOptions& options,
                   std::vector<std::string>& problems) {
  int number = 0;
  while (!text.empty()) {
    ++number;
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string message;
    if (const auto equals = line.find('='); equals == std::string_view::npos) {
      message = "not a 'key = value' line";
    } else {
      message = ApplyLine(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), options);
    }
    if (!message.empty())
      problems.push_back(std::string(name) + ":" + std::to_string(number) + ": " + message);
  }
}

void ReadSettingsFile(const std::filesystem::path& path, DesktopOptions& options,
                      std::vector<std::string>& problems) {
  if (path.empty()) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  std::ostringstream text;
  text << file.rdbuf();
  ApplySettings(text.str(), path.string(), options, problems);
}

}  // namespace marl
