// Remembering a dropped folder, any folder name over any settings file, as a real file that
// may be a link into a dotfiles folder, with a link planted at the name the new text is
// written to: remembered, the file reads back as the folder and every other line as before;
// refused, nothing changed, with one line that says why; either way no file a link leads to
// is written but the settings.
//
// The input: a byte of flags, the folder's name up to the first zero byte, the settings'
// text after it.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/file_system.h"
#include "platform/hosts/desktop/desktop_options.h"

namespace {

namespace fs = std::filesystem;
using marl::fuzz::Check;

enum Flags : std::uint8_t {
  kNoFile = 1,        // there is no settings file yet
  kDotfiles = 2,      // the settings file is a link into dotfiles/
  kPlantedNew = 4,    // marledit.conf.new is a link to victim.txt
  kNearTheLimit = 8,  // a comment line in front brings the text near 64 KiB
};

constexpr std::string_view kVictim = "the bytes of someone else's file\n";

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void Write(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

struct Parsed {
  marl::DesktopOptions options;
  std::vector<std::string> problems;
};

Parsed Parse(std::string_view text) {
  Parsed read;
  marl::ApplySettings(text, "s.conf", read.options, read.problems);
  return read;
}

// Every name under `folder`, sorted, links not followed.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

bool OneLine(std::string_view text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || c == 127;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto zero = rest.find('\0');
  const std::string folder(rest.substr(0, zero));
  std::string text(zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1));
  if (flags & kNearTheLimit) {
    const std::size_t room =
        marl::kMaxSettingsBytes - std::min<std::size_t>(text.size(), marl::kMaxSettingsBytes);
    const std::size_t pad = room > 40 ? room - 40 + (flags >> 4) : 0;
    if (pad > 1) text = "#" + std::string(pad - 2, '-') + "\n" + text;
  }

  const fs::path& work = marl::fuzz::WorkFolder();
  marl::fuzz::ClearFolder(work);
  const fs::path config = work / "config";
  const fs::path settings = config / "marledit.conf";
  const fs::path dotfiles = work / "dotfiles" / "marledit.conf";
  fs::create_directories(config);
  fs::create_directories(dotfiles.parent_path());
  const bool exists = !(flags & kNoFile);
  if (!exists) text.clear();
  const bool linked = exists && (flags & kDotfiles);
  const fs::path target = linked ? dotfiles : settings;
  if (exists) Write(target, text);
  if (linked) fs::create_symlink("../dotfiles/marledit.conf", settings);
  const fs::path planted_at = target.string() + ".new";
  if (flags & kPlantedNew) {
    Write(work / "victim.txt", kVictim);
    fs::create_symlink(work / "victim.txt", planted_at);
  }
  std::vector<std::string> before = Names(work);

  std::string problem;
  const bool remembered = marl::RememberDir(marl::HostFileSystem(), settings, folder, problem);

  if (flags & kPlantedNew) {
    Check(Read(work / "victim.txt") == kVictim, "a planted link's target keeps its bytes");
    Check(fs::is_symlink(planted_at), "a planted link stays");
  }
  if (linked) {
    Check(fs::is_symlink(settings) && fs::read_symlink(settings) == "../dotfiles/marledit.conf",
          "a settings file that is a link stays that link");
  }
  if (!exists && remembered) {
    Check(fs::is_regular_file(settings), "the settings file is made");
    before.push_back("config/marledit.conf");
    std::sort(before.begin(), before.end());
  }
  const std::vector<std::string> after = Names(work);
  Check(after == before, "no file is left beside the settings",
        Joined(before) + "| " + Joined(after));
  const std::string written = exists || remembered ? Read(target) : std::string();

  if (!remembered) {
    Check(OneLine(problem), "a refusal says why in one line", problem);
    Check(written == (exists ? text : std::string()), "a refusal changes nothing");
    return 0;
  }
  Check(problem.empty(), "a remembered folder has no problem", problem);
  Check(written.size() <= marl::kMaxSettingsBytes, "the file stays one that is read");
  // Read back as the editor reads it: the folder, and every other line as it was.
  marl::DesktopOptions options;
  std::vector<std::string> problems;
  marl::ReadSettingsFile(marl::HostFileSystem(), settings, options, problems);
  Check(options.dir == folder, "the folder reads back as itself", options.dir);
  const Parsed old_read = Parse(text);
  const Parsed new_read = Parse(written);
  Check(new_read.options.fullscreen == old_read.options.fullscreen &&
            new_read.options.scale == old_read.options.scale &&
            new_read.options.aspect == old_read.options.aspect &&
            new_read.options.joined_strokes == old_read.options.joined_strokes,
        "the other settings read as before");
  // Only the dir line replaced may have had something to say, and nothing new is said.
  std::size_t gone = 0;
  for (const std::string& message : old_read.problems)
    if (std::find(new_read.problems.begin(), new_read.problems.end(), message) ==
        new_read.problems.end()) {
      Check(message.ends_with(": dir needs a folder"), "only the dir line read differently",
            message);
      ++gone;
    }
  Check(gone <= 1 && new_read.problems.size() + gone == old_read.problems.size(),
        "every other line reads as before");
  return 0;
}
