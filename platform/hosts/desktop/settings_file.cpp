/*
 * Turns the text of a settings file into start options, and writes a chosen game folder back into
 * that file. Reading goes from ReadSettingsFile through the bounded ReadSettingsText to
 * ApplySettings, which cuts the text into lines and gives each key and value to ApplyLine.
 * RememberDir starts with the same bounded read, edits the text with WithDirLine and swaps the
 * result in by a rename. The two directions have to agree on what counts as a dir line and on
 * which blanks are trimmed, or a remembered folder would not come back. Failures travel as message
 * text, with outside text quoted by QuoteForMessage.
 */
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "platform/file_system.h"
#include "platform/hosts/desktop/desktop_options.h"

namespace marl {
namespace {

namespace fs = std::filesystem;

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 if there is none.
std::size_t Utf8Length(std::string_view text) {
  // Needs at least one byte in `text`; QuoteForMessage calls it only while some are left.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The narrowed second byte turns away overlong forms: E0 9F BF would spell U+07FF, which fits
    // in two bytes. F0 below gets the same treatment, and F4 stops at U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed, which also keeps the loop below
  // inside the view.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string QuoteForMessage(std::string_view text) {
  constexpr std::size_t kShown = 80;
  const bool cut = text.size() > kShown;
  // The cut counts bytes and may split a character: after 79 ASCII bytes, a two-byte C3 A9 leaves
  // only C3, which Utf8Length refuses and which is then shown as \xc3.
  if (cut) text = text.substr(0, kShown);
  std::string out = "'";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t length = c >= 32 && c < 127 ? 1 : c >= 0x80 ? Utf8Length(text) : 0;
    if (length == 0) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      // Only the one bad byte is consumed, so a valid character right after it is still shown as
      // itself.
      length = 1;
    } else {
      out += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  out += cut ? "'..." : "'";
  return out;
}

namespace {

// Dropping '\r' here is what lets files with CRLF line ends read like those with LF. The result is
// a view into `text`, and is empty when there are only blanks.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Applies one "key = value"; an empty message when it was understood.
bool ParseYesNo(std::string_view value, bool& yes) {
  // Anything but the exact lower-case words is refused, and `yes` then keeps its earlier value.
  if (value != "yes" && value != "no") return false;
  yes = value == "yes";
  return true;
}

// Returns the message without file name or line number, which ApplySettings puts in front. Keys
// are matched exactly, so "Dir" is an unknown setting.
std::string ApplyLine(std::string_view key, std::string_view value, DesktopOptions& options) {
  if (key == "dir") {
    // An empty dir in the options means staying where started, so "dir =" is reported instead of
    // silently undoing an earlier dir line.
    if (value.empty()) return "dir needs a folder";
    options.dir = ExpandHome(value);
  } else if (key == "fullscreen") {
    if (!ParseYesNo(value, options.fullscreen))
      return "fullscreen is yes or no, not " + QuoteForMessage(value);
  } else if (key == "classic") {
    if (!ParseYesNo(value, options.classic))
      return "classic is yes or no, not " + QuoteForMessage(value);
  } else if (key == "scale") {
    if (!ParseScale(value, options.scale))
      return "scale is a whole number from 1 to 16, not " + QuoteForMessage(value);
  } else if (key == "aspect") {
    if (!ParseAspect(value, options.aspect))
      return "aspect is 4:3 or square, not " + QuoteForMessage(value);
  } else if (key == "strokes") {
    if (!ParseStrokes(value, options.joined_strokes))
      return "strokes is joined or points, not " + QuoteForMessage(value);
  } else if (key == "play") {
    // Taken as it stands with no check here, so an empty value is accepted too.
    options.play = std::string(value);
  } else {
    return "unknown setting " + QuoteForMessage(key);
  }
  return {};
}

}  // namespace

std::filesystem::path SettingsPath() {
  std::filesystem::path base;
  // A relative or empty XDG_CONFIG_HOME is passed over as if unset, so the settings never depend
  // on the folder the program was started in.
  if (const char* config = std::getenv("XDG_CONFIG_HOME");
      config && std::filesystem::path(config).is_absolute()) {
    base = config;
#ifdef _WIN32
  } else if (const char* appdata = std::getenv("APPDATA"); appdata && *appdata) {
    base = appdata;
#else
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
#endif
  } else {
    return {};
  }
  return base / "marledit" / "marledit.conf";
}

std::string StartHint() {
  std::string settings = SettingsPath().string();
#ifdef _WIN32
  // With no settings path to be had, the hint still shows the usual place, written with the
  // variable unexpanded.
  if (settings.empty()) settings = "%APPDATA%\\marledit\\marledit.conf";
#else
  if (settings.empty()) settings = "~/.config/marledit/marledit.conf";
#endif
  return "marledit works on vandrel2.exe in the folder it starts in: choose the folder with "
         "--dir=PATH, or with a line dir = PATH in " +
         settings + ". No game at hand? marledit-sample makes a sample landscape.";
}

namespace {

// The callers part ways on kMissing: ReadSettingsFile passes over it in silence, while RememberDir
// goes on to make the file. It must therefore stay distinct from kFailed, or a file that merely
// could not be examined would be taken for a new one.
enum class TextRead { kDone, kMissing, kNotAFile, kTooLarge, kFailed };

// Reads a settings file of at most 64 KiB into `text`; what is in its place decides first
// (links followed), so that a FIFO or a device there cannot hold the start.
TextRead ReadSettingsText(FileSystem& files, const fs::path& path, std::string& text) {
  const EntryStatus status = files.Status(path);
  if (status.kind == EntryKind::kMissing)
    return status.error == 0 ? TextRead::kMissing : TextRead::kFailed;
  if (status.kind != EntryKind::kFile) return TextRead::kNotAFile;
  if (status.size > kMaxSettingsBytes) return TextRead::kTooLarge;
  const Opened opened = files.Open(path, OpenMode::kRead);
  // A failed open with no entry left means the file went away after the look at it, which counts
  // as missing and not as an error.
  if (!opened.file) return files.HasEntry(path) ? TextRead::kFailed : TextRead::kMissing;
  // What was opened, which may not be what was looked at.
  if (const EntryStatus now = opened.file->Status(); now.kind != EntryKind::kFile)
    return TextRead::kNotAFile;
  // One byte more than allowed is asked for, so a file that grew after its size was checked shows
  // itself: 65537 bytes read means too large, 65536 is still accepted.
  text.resize(kMaxSettingsBytes + 1);
  const Transfer got =
      opened.file->Read(0, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
  if (got.error != 0) return TextRead::kFailed;
  text.resize(got.bytes);
  return text.size() > kMaxSettingsBytes ? TextRead::kTooLarge : TextRead::kDone;
}

// Why a folder would not read back as itself from a dir line; empty when it would.
std::string_view UnrememberedName(std::string_view name) {
  if (name.empty()) return "the folder has no name";
  // A newline would split the dir line in two, and a tab at either end would be lost to Trim.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127)
      return "the folder's name holds a control character";
  if (name.front() == ' ') return "the folder's name begins with a blank";
  if (name.back() == ' ') return "the folder's name ends in a blank";
  // ApplyLine expands the value when it reads it, so a name that ExpandHome changes would come
  // back as another folder.
  if (ExpandHome(name) != name) return "the folder's name begins with ~";
  return {};
}

// `text` with `line` in place of the last line that sets dir, as ApplySettings reads it, or
// added at its end.
std::string WithDirLine(std::string text, const std::string& line) {
  // ApplySettings applies lines in order and a later dir overrides an earlier one, so it is the
  // last one that has to change.
  std::size_t last_start = std::string::npos;
  std::size_t last_end = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view content(text.data() + start, end - start);
    if (content.ends_with('\r')) content.remove_suffix(1);
    const std::string_view trimmed = Trim(content);
    // These tests mirror ApplySettings: trim, skip '#' lines, split at the first '='. If they
    // drift apart, the line replaced may not be the one that takes effect.
    if (const auto equals = trimmed.find('='); !trimmed.starts_with('#') &&
                                               equals != std::string_view::npos &&
                                               Trim(trimmed.substr(0, equals)) == "dir") {
      last_start = start;
      // The end leaves out the '\r', so the line keeps its ending: in "dir = a\r\nscale = 2\r\n"
      // bytes 0 to 6 are replaced and "\r\n" stays.
      last_end = start + content.size();
    }
    start = end + 1;
  }
  if (last_start != std::string::npos) {
    text.replace(last_start, last_end - last_start, line);
  } else {
    // Without this a last line lacking its newline would run into the new one, as in "scale = 2dir
    // = /x".
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += line + "\n";
  }
  return text;
}

// The names tried for the new file beside the settings: NAME.new, then NAME.new1 and on.
constexpr int kNewNames = 100;

}  // namespace

bool RememberDir(FileSystem& files, const fs::path& settings, const fs::path& folder,
                 std::string& problem) {
  const auto refuse = [&](std::string_view why) {
    problem = std::string(why) + ": the folder is not remembered";
    return false;
  };
  const std::string dir = folder.string();
  if (const std::string_view why = UnrememberedName(dir); !why.empty()) return refuse(why);
  const std::string name = settings.string();
  // The file written: the settings file itself, or the file a link there leads to, so that
  // the link stays (a settings file kept among dotfiles, say).
  fs::path target = settings;
  std::string text;
  const TextRead read = ReadSettingsText(files, settings, text);
  switch (read) {
    case TextRead::kDone:
      // The later rename replaces whatever stands at its destination, so it has to aim at the file
      // behind a link and not at the link.
      target = files.FinalName(settings);
      if (target.empty()) return refuse("cannot follow " + name);
      break;
    case TextRead::kMissing:
      if (files.HasEntry(settings)) return refuse(name + " is a link that leads nowhere");
      break;
    case TextRead::kNotAFile:
      return refuse(name + " is not a file");
    case TextRead::kTooLarge:
      return refuse(name + " is over 64 KiB");
    case TextRead::kFailed:
      return refuse("cannot read " + name);
  }
  const bool replaces = read == TextRead::kDone;
  text = WithDirLine(std::move(text), "dir = " + dir);
  // A longer file would be refused as a whole by the next read, losing the other settings along
  // with the folder.
  if (text.size() > kMaxSettingsBytes) return refuse(name + " would be over 64 KiB");
  std::error_code error;
  // The error is not looked at here; if the folder could not be made, creating the new file below
  // fails and that is reported.
  if (!replaces) fs::create_directories(target.parent_path(), error);

  // Written into a file made new beside the target, never through a name someone left there
  // (a link planted at NAME.new is passed over), then renamed into place.
  fs::path beside;
  Opened opened;
  // Tries NAME.new, then NAME.new1 up to NAME.new99. kCreateNew makes a taken name fail, which
  // moves the loop on to the next.
  for (int n = 0; n < kNewNames && !opened.file; ++n) {
    beside = target;
    beside += n == 0 ? std::string(".new") : ".new" + std::to_string(n);
    opened = files.Open(beside, OpenMode::kCreateNew);
    if (!opened.file && !files.HasEntry(beside)) break;  // not a taken name: no file can be made
  }
  if (!opened.file) return refuse("cannot make a new file beside " + target.string());
  int failure =
      opened.file->Write(0, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})
          .error;
  if (failure == 0) failure = opened.file->Flush();
  // Close runs even after a failed write or flush, but the first failure is the one kept. The file
  // is closed before it is removed or renamed, since Windows can refuse both for an open file.
  if (const int closed = opened.file->Close(); failure == 0) failure = closed;
  if (failure != 0) {
    files.Remove(beside);
    return refuse("cannot write " + beside.string());
  }
  if (replaces) {
    // The settings keep who may read them.
    if (const auto permissions = fs::status(target, error).permissions(); !error)
      fs::permissions(beside, permissions, error);
  }
  // Until this rename the old settings are untouched, so each earlier refusal leaves them as they
  // were. Both names lie in one folder, which keeps the rename within one file system.
  if (files.Rename(beside, target) != 0) {
    files.Remove(beside);
    return refuse("cannot replace " + target.string());
  }
  return true;
}

void ApplySettings(std::string_view text, std::string_view name, DesktopOptions& options,
                   std::vector<std::string>& problems) {
  // Left in place, the mark would become part of the first key, and that line would be reported as
  // unknown.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the number in a message matches what an editor
    // shows.
    ++number;
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string message;
    if (const auto equals = line.find('='); equals == std::string_view::npos) {
      message = "not a 'key = value' line: " + QuoteForMessage(line);
    } else {
      // Only the first '=' separates, so "play = a=b" gives the value "a=b".
      message = ApplyLine(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), options);
    }
    if (!message.empty())
      problems.push_back(std::string(name) + ":" + std::to_string(number) + ": " + message);
  }
}

void ReadSettingsFile(FileSystem& files, const fs::path& path, DesktopOptions& options,
                      std::vector<std::string>& problems) {
  // SettingsPath gives an empty path when the environment names no base folder; there is then
  // nothing to read and nothing to report.
  if (path.empty()) return;
  const std::string name = path.string();
  auto skip = [&](std::string_view why) {
    problems.push_back(name + ": " + std::string(why) + "; the defaults apply");
  };
  std::string text;
  switch (ReadSettingsText(files, path, text)) {
    case TextRead::kDone:
      return ApplySettings(text, name, options, problems);
    case TextRead::kMissing:
      // Having no settings file is an ordinary start, so no message is given.
      return;
    case TextRead::kNotAFile:
      return skip("not a regular file");
    case TextRead::kTooLarge:
      return skip("larger than 64 KiB");
    case TextRead::kFailed:
      return skip("cannot be read");
  }
}

}  // namespace marl
