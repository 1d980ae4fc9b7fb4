/*
 * Runs the user's play command on a temporary copy of the game that holds the edited terrain.
 * PlayCommand makes a PlayFolder, has WriteCopy fill it, turns the option's line into words with
 * PlayWords and spawns them, then reports any trouble on the prompt row. The game file itself is
 * opened only for reading, and neither Heights nor the edit history changes here, so unsaved edits
 * stay unsaved.
 */
#include "editor/play.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "editor/commands.h"
#include "editor/state.h"
#include "formats/game_file.h"
#include "platform/current_host.h"
#include "platform/display.h"
#include "platform/dos_names.h"
#include "platform/file_system.h"
#include "platform/host.h"
#include "platform/interpreter.h"
#include "platform/program.h"
#include "platform/program_end.h"

namespace marl {
namespace {

// Each at most 40 columns, the prompt row's width.
constexpr std::string_view kPlaying = "Playing... (the editor waits)";
constexpr std::string_view kNoPlayCommand = "Set play=COMMAND %f (or --play) to play";
constexpr std::string_view kNoFolder = "No temporary folder to play in";
constexpr std::string_view kNoCopy = "The copy to play cannot be written";
constexpr std::string_view kStopped = "Play stopped";
constexpr std::size_t kRowWidth = 40;

// The folder a play writes its copy into, removed however the play ends.
class PlayFolder {
 public:
  PlayFolder() : path_(HostFileSystem().MakeTemporaryFolder()) {}
  PlayFolder(const PlayFolder&) = delete;
  PlayFolder& operator=(const PlayFolder&) = delete;
  ~PlayFolder() { Remove(); }
  const std::filesystem::path& path() const { return path_; }
  // Clearing the path makes a second call do nothing, so the destructor may follow an early
  // Remove. An empty path, which means that no folder was made, is skipped.
  void Remove() {
    if (!path_.empty()) HostFileSystem().RemoveFolder(path_);
    path_.clear();
  }

 private:
  std::filesystem::path path_;
};

// The game file's bytes with the terrain as it is now in its block: false when the game
// cannot be read or the copy cannot be written.
bool WriteCopy(const std::filesystem::path& to) {
  FileSystem& files = HostFileSystem();
  const ResolvedName game = ResolveDosName(kGameFile);
  if (game.error != 0) return false;
  const EntryStatus status = files.Status(game.path);
  if (status.kind != EntryKind::kFile || status.size > kGameFileLimit) return false;
  Opened in = files.Open(game.path, OpenMode::kRead);
  if (!in.file) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.size));
  const Transfer read = in.file->Read(0, bytes);
  in.file->Close();
  if (read.error != 0) return false;
  // Also cuts the buffer to the bytes really read; where it grows instead, the added bytes are
  // zeros.
  bytes.resize(std::max(read.bytes, kTerrainBlockEnd));  // a short game gets its block
  for (std::size_t column = 0; column < kColumns; ++column)
    bytes[kTerrainBlockOffset + column] = static_cast<std::uint8_t>(Heights[column]);
  Opened out = files.Open(to, OpenMode::kCreateNew);
  if (!out.file) return false;
  const Transfer written = out.file->Write(0, bytes);
  const int flushed = out.file->Flush();
  const int closed = out.file->Close();
  // A failed write can first show at the flush or the close, so the copy counts only when all
  // three succeed.
  return written.error == 0 && flushed == 0 && closed == 0;
}

std::string Cut(std::string text) {
  if (text.size() > kRowWidth) text.resize(kRowWidth);
  return text;
}

std::string ProgramName(const std::string& program) {
  return std::filesystem::path(program).filename().string();
}

}  // namespace

std::vector<std::string> PlayWords(std::string_view line, const std::string& copy,
                                   const std::string& game_folder, const std::string& copy_folder) {
  // The split comes before the paths go in, so a folder name with a space stays inside one word.
  std::vector<std::string> words = CommandWords(line);
  for (std::string& word : words) {
    std::string given;
    for (std::size_t i = 0; i < word.size(); ++i) {
      // A percent sign at a word's end or before any other character stays as typed. The result
      // grows in `given`, so a percent sign within a path is not expanded again. For %%f the first
      // sign yields % and ++i skips the second, which leaves %f.
      const char next = i + 1 < word.size() ? word[i + 1] : '\0';
      if (word[i] != '%' || (next != 'f' && next != 'd' && next != 't' && next != '%')) {
        given += word[i];
        continue;
      }
      given += next == 'f' ? copy : next == 'd' ? game_folder : next == 't' ? copy_folder : "%";
      ++i;
    }
    word = std::move(given);
  }
  return words;
}

void PlayCommand() {
  const std::string& line = CurrentOptions().play;
  // Past this check there is at least one word, and PlayWords keeps their number, so words.front()
  // below is valid.
  if (CommandWords(line).empty()) {
    ShowPromptMessage(kNoPlayCommand, true);
    FinishCommand();
    return;
  }
  std::string message;
  {
    PlayFolder folder;
    const std::filesystem::path copy = folder.path() / std::string(kGameFile);
    if (folder.path().empty()) {
      message = kNoFolder;
    } else if (!WriteCopy(copy)) {
      message = kNoCopy;
    } else {
      const std::vector<std::string> words = PlayWords(
          line, copy.string(), HostFileSystem().CurrentFolder().string(), folder.path().string());
      ShowPromptMessage(kPlaying, false);
      // Spawn holds the editor until the command ends, so the message has to be on view before it.
      FlushDisplay();
      const CommandResult result =
          CurrentHost().Spawn({words, true}, [](std::string_view) {});  // its output is its own
      // Removed here rather than at the end of the block, so that the folder is gone before
      // EndProgram is called. The destructor then finds an empty path.
      folder.Remove();
      if (result.stopped == CommandStop::kClose) EndProgram();
      if (!result.started)
        message = Cut("Cannot start " + ProgramName(words.front()));
      else if (result.stopped == CommandStop::kBreak)
        message = kStopped;
      else if (result.exit_status != 0)
        message = Cut(ProgramName(words.front()) + " ended with status " +
                      std::to_string(result.exit_status));
    }
  }
  // The message is empty after a play that ended with status 0, and the editor then returns
  // without waiting for a key.
  if (!message.empty()) ShowPromptMessage(message, true);
  FinishCommand();
}

}  // namespace marl
