/*
 * Reads the desktop program's command line into DesktopOptions and writes the help text.
 * ParseCommandLine walks the arguments once, matches long options against one table, and hands
 * each option with its value to a single switch, which uses the Parse functions and ExpandHome for
 * the values. Plain arguments are collected meanwhile and looked up on disk only after the walk,
 * when it is known whether --dir was given too. The first fault ends the walk and turns the result
 * into kBadUsage; options not named keep the values they came in with.
 */
#include "platform/hosts/desktop/desktop_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "formats/game_file.h"
#include "platform/key_list.h"

namespace marl {

// The whole text must be one decimal number: "2x" stops from_chars before the end and is refused,
// as are "", "+2" and a number too large for int. A refused text leaves `scale` as it was.
bool ParseScale(std::string_view text, int& scale) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  if (value < 1 || value > kMaxWindowScale) return false;
  scale = value;
  return true;
}

// The words must match exactly, case included; `aspect` is written only when one does.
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
  // Checked before the assignment, so that a misspelt word cannot pass for "points" and switch
  // joined strokes off.
  if (text != "joined" && text != "points") return false;
  joined = text == "joined";
  return true;
}

namespace {

// Only the given name is lowered, so kGameFile itself must be in lower case.
bool IsGameFileName(const std::string& name) {
  // The sizes are compared first because std::equal takes its length from `name` alone and would
  // run past the end of kGameFile for a longer one.
  return name.size() == kGameFile.size() &&
         std::equal(name.begin(), name.end(), kGameFile.begin(), [](char a, char b) {
           // tolower is undefined for negative values, which a plain char above 127 can be; hence
           // the cast.
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  // A bare file name has an empty parent path, which cannot be opened as a folder; "." stands for
  // it.
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Whether the folder holds the game file, its name in any case.
bool HoldsGameFile(const std::filesystem::path& folder) {
  // Passing an error code keeps the iterator from throwing: a folder that cannot be opened or read
  // to its end counts as not holding the game file.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error))
    if (IsGameFileName(entry->path().filename().string()) && entry->is_regular_file(error))
      return true;
  return false;
}

}  // namespace

// A folder is accepted as it is, without looking for the game file in it; a file is accepted only
// under the game file's name, and then gives its folder. Links are followed. The empty result
// gives no reason, so ParseCommandLine looks at the path again to word its message.
std::optional<std::filesystem::path> GameFolder(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error) return std::nullopt;
  if (std::filesystem::is_directory(status)) return path;
  if (!IsGameFileName(path.filename().string()) || !std::filesystem::is_regular_file(status))
    return std::nullopt;
  return FolderOf(path);
}

// With HOME set to /home/u, "~" becomes "/home/u" and "~/games" becomes "/home/u/games"; a ~
// further along the path is left alone.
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
  // An empty home counts as none: putting it in front would turn "~/games" into "/games", a folder
  // at the root.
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
      "  PATH              the game's folder, or vandrel2.exe in it, or a copy of it\n"
      "                    there, whose terrain is then read as F3 reads it\n"
      "  --fullscreen      start fullscreen (Alt+Enter or F11 toggles)\n"
      "  --window          start in a window (the default)\n"
      "  --scale=N         window of N whole steps: 320N x 240N in 4:3, 320N x 200N\n"
      "                    with square pixels, N from 1 to 16\n"
      "  --aspect=4:3|square  pixel shape: the 4:3 screen of the time (the default)\n"
      "                    or square pixels\n"
      "  --strokes=joined|points  joined: a fast drag sets the columns between two\n"
      "                    samples too, on the line between them; points (the\n"
      "                    default): only the columns sampled, as of old\n"
      "  --play=COMMAND    F5 plays the terrain: runs COMMAND (no shell) on a new copy\n"
      "                    of the game: %f its path, %d the game's folder, %t the\n"
      "                    copy's folder\n"
      "  --classic         the old editor's mouse and keys only: the left button, F2,\n"
      "                    F3 and Esc (no help, play, undo, lines, ranges or reference)\n"
      "  --desktop         started from the desktop entry: reports show in the window\n"
      "  -h, --help        show this help and end\n"
      "  --version         show the version and end\n"
      "\n"
#ifdef _WIN32
      "Settings: %APPDATA%\\marledit\\marledit.conf ($XDG_CONFIG_HOME first when set), lines of\n"
#else
      "Settings: $XDG_CONFIG_HOME/marledit/marledit.conf (default ~/.config), lines of\n"
#endif
      "key = value with the long option names: dir, fullscreen (yes|no), scale, aspect,\n"
      "strokes, play, classic (yes|no).\n"
      "The command line wins.\n"
      "\n"
      "The mouse and the keys (F1 shows them in the window too):\n";
  for (const KeyEntry& entry : kKeyEntries) {
    LayOutKeyEntry(entry, kHelpTextWidth - kHelpTextIndent,
                   [&](std::string_view keys, std::string_view action) {
                     std::string row = "  " + std::string(keys);
                     // resize cuts as well as pads, so the keys must fit in kHelpTextIndent - 2
                     // characters to be shown whole.
                     row.resize(kHelpTextIndent, ' ');
                     text += row + std::string(action) + "\n";
                   });
  }
  return text;
}

namespace {

enum class Takes { kNothing, kValue };
enum class OptionId {
  kPlay,
  kDir,
  kFullscreen,
  kWindow,
  kScale,
  kAspect,
  kStrokes,
  kClassic,
  kDesktop,
  kHelp,
  kVersion
};

// `name` is without the leading dashes; `takes` decides whether a value after '=' is refused or a
// missing one is fetched from the next argument.
struct LongOption {
  std::string_view name;
  Takes takes;
  OptionId id;
};

// In the order of the help text, which is the order an ambiguous prefix lists them in.
constexpr LongOption kLongOptions[] = {
    {"dir", Takes::kValue, OptionId::kDir},
    {"fullscreen", Takes::kNothing, OptionId::kFullscreen},
    {"window", Takes::kNothing, OptionId::kWindow},
    {"scale", Takes::kValue, OptionId::kScale},
    {"aspect", Takes::kValue, OptionId::kAspect},
    {"strokes", Takes::kValue, OptionId::kStrokes},
    {"play", Takes::kValue, OptionId::kPlay},
    {"classic", Takes::kNothing, OptionId::kClassic},
    {"desktop", Takes::kNothing, OptionId::kDesktop},
    {"help", Takes::kNothing, OptionId::kHelp},
    {"version", Takes::kNothing, OptionId::kVersion},
};

}  // namespace

// The GNU conventions: a long option by any prefix that names one option alone (a whole
// name always wins), its value after '=' or as the next argument; "-h"; "--" ends the
// options. The first fault is the one reported.
StartAction ParseCommandLine(int argc, char** argv, DesktopOptions& options, std::string& errors) {
  StartAction action = StartAction::kRun;
  std::string fault;
  // Kept apart from options.dir, which may already hold a folder that did not come from this
  // command line.
  bool dir_given = false;
  std::vector<std::string_view> operands;  // the game's folder, or the game file
  auto bad = [&](std::string message) {
    if (fault.empty()) fault = "marledit: " + std::move(message) + "\n";
  };
  // Writes straight into `options`, so after a fault they still hold what was applied before it.
  // An option given twice keeps its last value.
  auto apply = [&](OptionId id, std::string_view value) {
    switch (id) {
      case OptionId::kDir:
        if (value.empty()) bad("--dir needs a folder");
        options.dir = ExpandHome(value);
        dir_given = true;
        break;
      case OptionId::kFullscreen:
        options.fullscreen = true;
        break;
      case OptionId::kWindow:
        options.fullscreen = false;
        break;
      case OptionId::kScale:
        // The range in the message is written out: a change of kMaxWindowScale must be repeated
        // here and in HelpText.
        if (!ParseScale(value, options.scale))
          bad("bad --scale " + QuoteForMessage(value) + " (a whole number from 1 to 16)");
        break;
      case OptionId::kAspect:
        if (!ParseAspect(value, options.aspect))
          bad("bad --aspect " + QuoteForMessage(value) + " (4:3 or square)");
        break;
      case OptionId::kStrokes:
        if (!ParseStrokes(value, options.joined_strokes))
          bad("bad --strokes " + QuoteForMessage(value) + " (joined or points)");
        break;
      case OptionId::kPlay:
        options.play = std::string(value);
        break;
      case OptionId::kClassic:
        options.classic = true;
        break;
      case OptionId::kDesktop:
        options.desktop = true;
        break;
      case OptionId::kHelp:
        // The first of help and version wins, but the walk goes on, so "--help --nosuch" still
        // ends as bad usage.
        if (action == StartAction::kRun) action = StartAction::kHelp;
        break;
      case OptionId::kVersion:
        if (action == StartAction::kRun) action = StartAction::kVersion;
        break;
    }
  };

  bool options_end = false;
  for (int i = 1; i < argc && fault.empty(); ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" and an empty argument are too short to be options and count as operands, as does
    // everything after "--".
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg[1] != '-') {  // short options, "-h" the only one, several in one word allowed
      for (char letter : arg.substr(1)) {
        if (letter != 'h') {
          bad("unknown option " + QuoteForMessage("-" + std::string(1, letter)));
          break;
        }
        apply(OptionId::kHelp, {});
      }
      continue;
    }
    const std::string_view body = arg.substr(2);
    // Only the first '=' separates: "--play=run a=b %f" gives the name "play" and the value "run
    // a=b %f".
    const auto equals = body.find('=');
    const std::string_view written = body.substr(0, equals);
    const std::string given = "--" + std::string(written);
    const LongOption* found = nullptr;
    std::string candidates;
    int matches = 0;
    for (const LongOption& option : kLongOptions) {
      if (option.name == written) {
        // Resetting the count to 1 discards longer names that matched as prefixes earlier in the
        // table.
        found = &option;
        matches = 1;
        break;
      }
      // Every name starts with the empty string, so without the first test "--=x" would be called
      // ambiguous instead of unknown. "--st" finds strokes alone, while "--s" matches scale and
      // strokes and is refused with both listed.
      if (!written.empty() && option.name.starts_with(written)) {
        found = &option;
        ++matches;
        candidates += (candidates.empty() ? "--" : ", --") + std::string(option.name);
      }
    }
    if (matches == 0) {
      bad("unknown option " + QuoteForMessage(given));
    } else if (matches > 1) {
      bad("option " + QuoteForMessage(given) + " is ambiguous: " + candidates);
    } else if (found->takes == Takes::kNothing) {
      if (equals != std::string_view::npos)
        bad("option '--" + std::string(found->name) + "' takes no value");
      else
        apply(found->id, {});
    } else if (equals != std::string_view::npos) {
      apply(found->id, body.substr(equals + 1));
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, so "--dir --help" names a folder
      // "--help"; advancing `i` keeps it from being read again as an option.
      apply(found->id, argv[++i]);
    } else {
      bad("option " + QuoteForMessage(given) + " needs a value");
    }
  }
  // At most one operand: the game's folder, or the game file in it.
  if (!fault.empty()) {
    // the first fault stands
  } else if (operands.size() > 1) {
    bad("one folder or game file, not " + QuoteForMessage(operands[0]) + " and " +
        QuoteForMessage(operands[1]));
  } else if (!operands.empty() && dir_given) {
    bad(QuoteForMessage(operands[0]) + " and --dir both name the folder: give one");
  } else if (!operands.empty()) {
    const std::string path(operands[0]);
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Tried first because it covers both ordinary cases, a folder and the game file itself; the
    // branches after it sort out what else the path may be, and only a regular file with the game
    // file beside it gets through.
    if (const auto folder = GameFolder(path)) {
      options.dir = folder->string();
    } else if (!std::filesystem::exists(status)) {
      bad("no folder or file " + QuoteForMessage(path));
    } else if (!std::filesystem::is_regular_file(status)) {
      bad(QuoteForMessage(path) + " is neither a folder nor a regular file");
    } else if (!HoldsGameFile(FolderOf(path))) {
      bad(QuoteForMessage(path) + " is not a copy of the game: no " + std::string(kGameFile) +
          " in its folder");
    } else {
      // A copy beside the game: the editor starts in the game's folder and reads the copy.
      options.dir = FolderOf(path).string();
      // Only the last part is kept, since `dir` already names the folder: "games/hill.exe" gives
      // the folder "games" and the copy "hill.exe".
      options.open_copy = std::filesystem::path(path).filename().string();
    }
  }
  // A fault outranks help and version. The message and the usage are appended, so text already in
  // `errors` stays in front of them.
  if (!fault.empty()) {
    errors += fault;
    errors += kUsage;
    return StartAction::kBadUsage;
  }
  return action;
}

}  // namespace marl
