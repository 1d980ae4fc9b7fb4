#include "platform/hosts/desktop/desktop_options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include "platform/key_list.h"

namespace marl {

bool ParseScale(std::string_view text, int& scale) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  if (value < 1 || value > kMaxWindowScale) return false;
  scale = value;
  return true;
}

bool ParseAspect(std::string_view text, Aspect& aspect) {
  if (text == "4:3") {
    aspect = Aspect::kFourThree;
  } else if (text == "square") {
    aspect = Aspect::kSquare;
  } else {
    return false;
  }
  return true;
}

bool ParseStrokes(std::string_view text, bool& joined) {
  if (text != "joined" && text != "points") return false;
  joined = text == "joined";
  return true;
}

std::optional<std::filesystem::path> GameFolder(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return std::nullopt;
  if (std::filesystem::is_directory(status)) return path;
  const std::string name = path.filename().string();
  const bool game = name.size() == kGameFileName.size() &&
                    std::equal(name.begin(), name.end(), kGameFileName.begin(), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == b;
                    });
  if (!game || !std::filesystem::is_regular_file(status)) return std::nullopt;
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string ExpandHome(std::string_view dir) {
  if (dir.empty() || dir.front() != '~') return std::string(dir);
  const bool separator = dir.size() > 1 && (dir[1] == '/'
#ifdef _WIN32
                                            || dir[1] == '\\'
#endif
                                           );
  if (dir.size() > 1 && !separator) return std::string(dir);  // ~user is not ours to read
  const char* home = nullptr;
#ifdef _WIN32
  home = std::getenv("USERPROFILE");
  if (!home || !*home) home = std::getenv("HOME");
#else
  home = std::getenv("HOME");
#endif
  if (!home || !*home) return std::string(dir);
  return std::string(home) + std::string(dir.substr(1));
}

std::string_view ProgramVersion() {
  return MARLEDIT_VERSION;
}

std::string HelpText() {
  std::string text(kUsage);
  text +=
      "Edits the terrain of vandrel2.exe in the current folder.\n"
      "\n"
      "  --dir=PATH        change to the folder PATH first (~ is the home folder)\n"
      "  PATH              the game's folder, or vandrel2.exe in it\n"
      "  --fullscreen      start fullscreen (Alt+Enter or F11 toggles)\n"
      "  --window          start in a window (the default)\n"
      "  --scale=N         window of N whole steps: 320N x 240N in 4:3, 320N x 200N\n"
      "                    with square pixels, N from 1 to 16\n"
      "  --aspect=4:3|square  pixel shape: the 4:3 screen of the time (the default)\n"
      "                    or square pixels\n"
      "  --strokes=joined|points  joined: a fast drag sets the columns between two\n"
      "                    samples too, on the line between them; points (the\n"
      "                    default): only the columns sampled, as of old\n"
      "  --desktop         started from the desktop entry: reports show in the window\n"
      "  -h, --help        show this help and end\n"
      "  --version         show the version and end\n"
      "\n"
      "Settings: $XDG_CONFIG_HOME/marledit/marledit.conf (default ~/.config), lines of\n"
      "key = value with the long option names: dir, fullscreen (yes|no), scale, aspect,\n"
      "strokes.\n"
      "The command line wins.\n"
      "\n"
      "The mouse and the keys (F1 shows them in the window too):\n";
  for (const KeyLine& line : kKeyLines) {
    std::string row = "  " + std::string(line.keys);
    row.resize(2 + kKeyColumnWidth + 2, ' ');
    text += row + std::string(line.action) + "\n";
  }
  return text;
}

StartAction ParseCommandLine(int argc, char** argv, DesktopOptions& options, std::string& errors) {
  enum : int { kDir = 256, kFullscreen, kWindow, kScale, kAspect, kStrokes, kDesktop, kVersion };
  static const option kLong[] = {
      {"dir", required_argument, nullptr, kDir},
      {"fullscreen", no_argument, nullptr, kFullscreen},
      {"window", no_argument, nullptr, kWindow},
      {"scale", required_argument, nullptr, kScale},
      {"aspect", required_argument, nullptr, kAspect},
      {"strokes", required_argument, nullptr, kStrokes},
      {"desktop", no_argument, nullptr, kDesktop},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  optind = 0;  // a full new scan, so that a second parse starts afresh
  opterr = 0;  // the messages are ours
  StartAction action = StartAction::kRun;
  bool dir_given = false;
  auto bad = [&](std::string message) {
    errors += "marledit: " + message + "\n";
    action = StartAction::kBadUsage;
  };
  for (;;) {
    const int c = getopt_long(argc, argv, ":h", kLong, nullptr);
    if (c == -1) break;
    // The element at fault: a short option by its letter, a long one as written.
    const std::string given = optopt > 0 && optopt < 256
                                  ? std::string{'-', static_cast<char>(optopt)}
                                  : std::string(argv[optind - 1]);
    switch (c) {
      case kDir:
        if (*optarg == '\0') bad("--dir needs a folder");
        options.dir = ExpandHome(optarg);
        dir_given = true;
        break;
      case kFullscreen:
        options.fullscreen = true;
        break;
      case kWindow:
        options.fullscreen = false;
        break;
      case kScale:
        if (!ParseScale(optarg, options.scale))
          bad("bad --scale '" + std::string(optarg) + "' (a whole number from 1 to 16)");
        break;
      case kAspect:
        if (!ParseAspect(optarg, options.aspect))
          bad("bad --aspect '" + std::string(optarg) + "' (4:3 or square)");
        break;
      case kStrokes:
        if (!ParseStrokes(optarg, options.joined_strokes))
          bad("bad --strokes '" + std::string(optarg) + "' (joined or points)");
        break;
      case kDesktop:
        options.desktop = true;
        break;
      case 'h':
        if (action == StartAction::kRun) action = StartAction::kHelp;
        break;
      case kVersion:
        if (action == StartAction::kRun) action = StartAction::kVersion;
        break;
      case ':':
        // Some getopt_long (MinGW's) also give ':' for a value on a switch.
        if (given.find('=') != std::string::npos)
          bad("unknown option '" + given + "'");
        else
          bad("option '" + given + "' needs a value");
        break;
      default:
        bad("unknown option '" + given + "'");
        break;
    }
  }
  if (argc - optind > 1) {
    bad("one folder or game file, not '" + std::string(argv[optind]) + "' and '" +
        std::string(argv[optind + 1]) + "'");
  } else if (optind < argc && dir_given) {
    bad("'" + std::string(argv[optind]) + "' and --dir both name the folder: give one");
  } else if (optind < argc) {
    const std::string path = argv[optind];
    std::error_code error;
    if (const auto folder = GameFolder(path))
      options.dir = folder->string();
    else if (!std::filesystem::exists(path, error))
      bad("no folder or file '" + path + "'");
    else
      bad("'" + path + "' is neither a folder nor " + std::string(kGameFileName));
  }
  if (action == StartAction::kBadUsage) errors += kUsage;
  return action;
}

}  // namespace marl
