// How the desktop host is started: the command line and the settings file. Of these the
// program inside sees only the editor's own options, handed to it at its start; the rest
// belongs to the window around it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/editor_options.h"

namespace marl {

class FileSystem;

enum class Aspect { kFourThree, kSquare };

struct DesktopOptions : EditorOptions {
  std::string dir;  // empty: stay where started
  bool fullscreen = false;
  int scale = 0;  // whole-number pre-scale, 0: the largest the desktop fits
  Aspect aspect = Aspect::kFourThree;
  bool desktop = false;  // started from the desktop entry
};

inline constexpr int kMaxWindowScale = 16;

// Within 80 columns, as all of the help text.
inline constexpr std::string_view kUsage =
    "usage: marledit [--dir=PATH | PATH] [--fullscreen | --window] [--scale=N]\n"
    "                [--aspect=4:3|square] [--strokes=joined|points] [--play=COMMAND]\n"
    "                [--classic] [--desktop] [--help] [--version]\n";

// The line the desktop shows under a report: how to point the program at the game's folder.
std::string StartHint();

// The last line of the missing-game report in a window that takes drops.
inline constexpr std::string_view kDropHint = "Drop vandrel2.exe or its folder on this window.";

// Remembers `folder` (absolute) as the settings file's dir: the last dir line replaced in
// place, else one appended, every other line kept byte for byte; the file and its folder are
// made when missing. The text goes into a file made new beside it (never through a name
// already taken there) and renamed into place, keeping the file's permissions; a settings
// file that is a link stays one, and the file it leads to is written. Left alone: a file that
// is there but is no regular file, is over 64 KiB (or would be), cannot be read or is a link
// that leads nowhere, and a folder whose name would not read back as itself (a control
// character in it, a blank at either end). False, with the reason in `problem` (one line),
// when nothing was written.
bool RememberDir(FileSystem& files, const std::filesystem::path& settings,
                 const std::filesystem::path& folder, std::string& problem);

// The folder a path given for the game names: a folder itself, or the folder of a file named
// vandrel2.exe in any case ("." when the path names no folder); nothing for anything else.
std::optional<std::filesystem::path> GameFolder(const std::filesystem::path& path);

// "~" and "~/..." (and "~\..." on Windows) at the start of a folder mean the home folder
// (HOME; on Windows USERPROFILE first); anything else, or without a home, as it is.
std::string ExpandHome(std::string_view dir);

// What the command line asks for.
enum class StartAction { kRun, kHelp, kVersion, kBadUsage };

// Parses argv over `options` (which hold the settings already). A bad option or value gives
// one message and the usage line in `errors`. One argument besides the options names the
// game's folder, or vandrel2.exe in it; it wins over the settings' dir, and may not come
// with --dir.
StartAction ParseCommandLine(int argc, char** argv, DesktopOptions& options, std::string& errors);

std::string_view ProgramVersion();
// The help text: the usage line and one line per option.
std::string HelpText();

// $XDG_CONFIG_HOME/marledit/marledit.conf, with ~/.config when XDG_CONFIG_HOME is unset;
// empty when neither it nor HOME is set.
std::filesystem::path SettingsPath();

// Applies the "key = value" lines of a settings file to `options`. Blank lines and lines
// starting with '#' are skipped; each line not understood gives one message
// "NAME:LINE: ..." in `problems` and is otherwise ignored.
void ApplySettings(std::string_view text, std::string_view name, DesktopOptions& options,
                   std::vector<std::string>& problems);

// Reads the settings file at `path` into `options` if it exists. Only a regular file of at
// most 64 KiB is read; anything else gives one message in `problems` and changes nothing.
void ReadSettingsFile(FileSystem& files, const std::filesystem::path& path, DesktopOptions& options,
                      std::vector<std::string>& problems);

inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// Outside text (of the settings file, of an argument) as a message shows it, on one line: in single
// quotes, its first 80 bytes, then "..." when there were more; bytes below 32, 127 and bytes that
// are not UTF-8 as \xNN.
std::string QuoteForMessage(std::string_view text);

// The values the command line and the settings file share; false for a value not allowed.
bool ParseScale(std::string_view text, int& scale);
bool ParseAspect(std::string_view text, Aspect& aspect);
bool ParseStrokes(std::string_view text, bool& joined);

}  // namespace marl
