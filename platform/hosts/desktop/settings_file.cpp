/*
 * Loads the settings, a text of "key = value" lines, into DesktopOptions and writes one of them,
 * the folder, back. ReadSettingsFile fetches a regular file of bounded size and hands its text to
 * ApplySettings, which cuts it into lines and passes each pair to ApplyLine. What goes wrong is
 * collected as messages, so one bad line does not stop the lines after it. RememberDir looks for
 * the dir line by the same rules (Trim, '#' comments, the first '='), so a change to the syntax
 * has to be made in both places.
 */
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/hosts/desktop/desktop_options.h"

#ifdef _WIN32
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace marl {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 if there is none.
std::size_t Utf8Length(std::string_view text) {
  // The caller must pass a non-empty text, as the first byte is read unchecked.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte leads begin at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // Below 0x90 the sequence would be an overlong form; after 0xF4, above 0x8F, it would pass
    // U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Only the second byte has the narrowed range; later ones take the full 0x80..0xBF.
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace

// Makes text from a file fit to show in a message: printable ASCII and well-formed UTF-8 pass as
// they are, other bytes become \x and two hex digits, so 0x1B shows as \x1b.
std::string QuoteForMessage(std::string_view text) {
  constexpr std::size_t kShown = 80;
  const bool cut = text.size() > kShown;
  // The cut counts bytes and may split a UTF-8 sequence; Utf8Length then gives 0 for the remnant
  // and its bytes come out in hex.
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

// The result is a view into the argument and lives no longer than it. Dropping '\r' lets files
// with CRLF line ends read like the others.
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
      return "fullscreen is yes or no, not " + QuoteForMessage(value);
    }
  } else if (key == "scale") {
    if (!ParseScale(value, options.scale))
      return "scale is a whole number from 1 to 16, not " + QuoteForMessage(value);
  } else if (key == "aspect") {
    if (!ParseAspect(value, options.aspect))
      return "aspect is 4:3 or square, not " + QuoteForMessage(value);
  } else if (key == "strokes") {
    if (!ParseStrokes(value, options.joined_strokes))
      return "strokes is joined or points, not " + QuoteForMessage(value);
  } else {
    return "unknown setting " + QuoteForMessage(key);
  }
  return {};
}

}  // namespace

std::filesystem::path SettingsPath() {
  std::filesystem::path base;
  // A relative or empty XDG_CONFIG_HOME is passed over and the next variable is tried. With none
  // usable the path is empty, which ReadSettingsFile takes as no settings.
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
  if (settings.empty()) settings = "%APPDATA%\\marledit\\marledit.conf";
#else
  if (settings.empty()) settings = "~/.config/marledit/marledit.conf";
#endif
  return "marledit works on vandrel2.exe in the folder it starts in: choose the folder with "
         "--dir=PATH, or with a line dir = PATH in " +
         settings + ". No game at hand? marledit-sample makes a sample landscape.";
}

// Edits the text in memory and replaces the file only at the end, so the other lines and comments
// are kept, and a false return leaves the settings file as it was, with the reason in `problem`.
bool RememberDir(const std::filesystem::path& settings, const std::filesystem::path& folder,
                 std::string& problem) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::string text;
  const fs::file_status status = fs::status(settings, error);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      problem = settings.string() + " is not a file: the folder is not remembered";
      return false;
    }
    if (fs::file_size(settings, error) > kMaxSettingsBytes || error) {
      problem = settings.string() + " is over 64 KiB: the folder is not remembered";
      return false;
    }
    std::ifstream file(settings, std::ios::binary);
    std::ostringstream bytes;
    if (!(file && bytes << file.rdbuf()) && file.peek() != std::char_traits<char>::eof()) {
      problem = "cannot read " + settings.string() + ": the folder is not remembered";
      return false;
    }
    text = bytes.str();
  }
  const std::string line = "dir = " + folder.string();
  // The last line that sets dir, as ApplySettings reads it.
  std::size_t last_start = std::string::npos;
  std::size_t last_end = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // This views `text` itself, so `text` must not change until the loop is over.
    std::string_view content(text.data() + start, end - start);
    if (content.ends_with('\r')) content.remove_suffix(1);
    const std::string_view trimmed = Trim(content);
    if (const auto equals = trimmed.find('='); !trimmed.starts_with('#') &&
                                               equals != std::string_view::npos &&
                                               Trim(trimmed.substr(0, equals)) == "dir") {
      last_start = start;
      // The end leaves out a '\r', so the line keeps its own line end: in "dir = a\r\n" from 0,
      // the range 0..7 is replaced and "\r\n" stays.
      last_end = start + content.size();
    }
    start = end + 1;
  }
  if (last_start != std::string::npos) {
    text.replace(last_start, last_end - last_start, line);
  } else {
    // Without this, a last line lacking its newline would run into the new one, as in "scale =
    // 2dir = ...".
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += line + "\n";
  }
  // The error is not looked at here: if the folder is still missing, opening the file below fails
  // and that is reported.
  fs::create_directories(settings.parent_path(), error);
  // The new text goes to a neighbour in the same folder, so that the rename stays within one file
  // system and a failed write does not touch the old settings.
  fs::path beside = settings;
  beside += ".new";
  {
    std::ofstream file(beside, std::ios::binary | std::ios::trunc);
    file << text;
    // Flushed before the test, so that a write error still held back in the buffer shows. The
    // block then closes the file ahead of the rename.
    file.flush();
    if (!file) {
      fs::remove(beside, error);
      problem = "cannot write " + beside.string() + ": the folder is not remembered";
      return false;
    }
  }
  fs::rename(beside, settings, error);
  if (error) {
    fs::remove(beside, error);
    problem = "cannot replace " + settings.string() + ": the folder is not remembered";
    return false;
  }
  return true;
}

void ApplySettings(std::string_view text, std::string_view name, DesktopOptions& options,
                   std::vector<std::string>& problems) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  int number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so the number in a message is the line's number in the
    // file.
    ++number;
    const auto end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string message;
    if (const auto equals = line.find('='); equals == std::string_view::npos) {
      message = "not a 'key = value' line: " + QuoteForMessage(line);
    } else {
      // Split at the first '=', so a value may hold more of them: "dir = /a=b" gives the key "dir"
      // and the value "/a=b". Lines apply in order, so a later valid line for the same key wins.
      message = ApplyLine(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), options);
    }
    if (!message.empty())
      problems.push_back(std::string(name) + ":" + std::to_string(number) + ": " + message);
  }
}

void ReadSettingsFile(const std::filesystem::path& path, DesktopOptions& options,
                      std::vector<std::string>& problems) {
  if (path.empty()) return;
  const std::string name = path.string();
  auto skip = [&](std::string_view why) {
    problems.push_back(name + ": " + std::string(why) + "; the defaults apply");
  };
  std::string text;
#ifdef _WIN32
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // Having no settings file is normal and gives no message.
  if (status.type() == std::filesystem::file_type::not_found) return;
  if (error || status.type() != std::filesystem::file_type::regular)
    return skip("not a regular file");
  if (std::filesystem::file_size(path, error) > kMaxSettingsBytes || error)
    return skip("larger than 64 KiB");
  std::ifstream file(path, std::ios::binary);
  if (!file) return skip("cannot be read");
  // One byte of room beyond the limit, so that a file that grew after the size check is caught
  // below instead of being cut off unnoticed.
  text.resize(kMaxSettingsBytes + 1);
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
#else
  // Opened without waiting, so that a FIFO or a device in its place cannot hold the start.
  struct Descriptor {
    int fd;
    // Closes the descriptor on each of the early returns below.
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
    int get() const { return fd; }
  } const fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (fd.get() < 0) {
    if (errno == ENOENT) return;
    return skip("cannot be read");
  }
  struct stat status {};
  // Asked of the open descriptor, not the path, so the file checked is the very one that is read.
  if (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return skip("not a regular file");
  if (status.st_size > static_cast<off_t>(kMaxSettingsBytes)) return skip("larger than 64 KiB");
  text.resize(kMaxSettingsBytes + 1);
  std::size_t got = 0;
  // read may deliver less than asked or be interrupted by a signal, so it is repeated until the
  // end of the file or a full buffer.
  while (got < text.size()) {
    const ssize_t n = read(fd.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return skip("cannot be read");
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
#endif
  if (text.size() > kMaxSettingsBytes) return skip("larger than 64 KiB");  // it grew
  ApplySettings(text, name, options, problems);
}

}  // namespace marl
