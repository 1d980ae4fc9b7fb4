#include "platform/hosts/desktop/desktop_options.h"

#include <getopt.h>

#include <charconv>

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

std::string_view ProgramVersion() {
  return MARLEDIT_VERSION;
}

std::string HelpText() {
  std::string text(kUsage);
  text +=
      "Edits the terrain of vandrel2.exe in the current folder.\n"
      "\n"
      "  --dir=PATH        change to PATH first\n"
      "  --fullscreen      start fullscreen (Alt+Enter or F11 toggles)\n"
      "  --window          start in a window (the default)\n"
      "  --scale=N         window of N whole steps: 320N x 240N in 4:3, 320N x 200N\n"
      "                    with square pixels, N from 1 to 16\n"
      "  --aspect=4:3|square  pixel shape: the 4:3 screen of the time (the default)\n"
      "                    or square pixels\n"
      "  --desktop         started from the desktop entry: reports show in the window\n"
      "  -h, --help        show this help and end\n"
      "  --version         show the version and end\n"
      "\n"
      "Settings: $XDG_CONFIG_HOME/marledit/marledit.conf (default ~/.config), lines of\n"
      "key = value with the long option names: dir, fullscreen (yes|no), scale, aspect.\n"
      "The command line wins.\n";
  return text;
}

StartAction ParseCommandLine(int argc, char** argv, DesktopOptions& options, std::string& errors) {
  enum : int { kDir = 256, kFullscreen, kWindow, kScale, kAspect, kDesktop, kVersion };
  static const option kLong[] = {
      {"dir", required_argument, nullptr, kDir},
      {"fullscreen", no_argument, nullptr, kFullscreen},
      {"window", no_argument, nullptr, kWindow},
      {"scale", required_argument, nullptr, kScale},
      {"aspect", required_argument, nullptr, kAspect},
      {"desktop", no_argument, nullptr, kDesktop},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  optind = 0;  // a full new scan, so that a second parse starts afresh
  opterr = 0;  // the messages are ours
  StartAction action = StartAction::kRun;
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
        options.dir = optarg;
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
  if (optind < argc) bad("unexpected argument '" + std::string(argv[optind]) + "'");
  if (action == StartAction::kBadUsage) errors += kUsage;
  return action;
}

}  // namespace marl
