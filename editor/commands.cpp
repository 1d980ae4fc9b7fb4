#include "editor/commands.h"

#include <string_view>

#include "editor/layout.h"
#include "editor/state.h"
#include "editor/terrain.h"
#include "editor/view.h"
#include "formats/game_file.h"
#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/interpreter.h"
#include "platform/keyboard.h"
#include "platform/run_command.h"
#include "platform/text_screen.h"

namespace marl {
namespace {

constexpr std::string_view kExtension = ".exe";
constexpr std::string_view kBlanks = "        ";

void ShowCommandMessage(std::string_view message) {
  ShowPromptMessage(message, true);
}

void ShowCommandError(const RuntimeError& error) {
  ShowCommandMessage(ErrorMessage(error.number));
}

// How a name stands to the game file, as the file routines resolve names.
enum class GameFileName {
  kOther,
  kOwn,   // the game file's own name
  kLink,  // another name of the game file itself (a link)
};

GameFileName ToTheGameFile(std::string_view name) {
  const ResolvedName typed = ResolveDosName(name);
  const ResolvedName game = ResolveDosName(kGameFile);
  if (typed.error || game.error) return GameFileName::kOther;
  if (typed.path == game.path) return GameFileName::kOwn;
  return HostFileSystem().SameFile(typed.path, game.path) ? GameFileName::kLink
                                                          : GameFileName::kOther;
}

// Characters with which the interpreter would redirect or chain commands, and the double
// quote, which no quoting can carry.
bool HasCommandCharacter(std::string_view stem) {
  return stem.find_first_of("<>|\"") != std::string_view::npos;
}

// The name as one item of the command line: in double quotes when it holds a blank.
std::string CommandLineName(const std::string& name) {
  if (name.find_first_of(" \t") == std::string::npos) return name;
  return '"' + name + '"';
}

}  // namespace

void ShowPromptMessage(std::string_view message, bool until_key) {
  SetTextCursor(kPromptRow, 1);
  WriteText(std::string(static_cast<std::size_t>(TextColumns()), ' '), false);
  SetTextCursor(kPromptRow, 1);
  WriteText(message, false);
  if (until_key) WaitForKey();
}

void FinishCommand() {
  ClearScreen();
  DrawView(ViewLeft);
}

std::string AskFileStem() {
  SetTextCursor(kPromptRow, 1);
  std::string stem = ReadConsoleItem("");
  if (stem.size() > kMaxStemLength) stem.resize(kMaxStemLength);
  return stem;
}

std::optional<std::string> SaveCommand() {
  const std::string stem = AskFileStem();
  const std::string name = stem + std::string(kExtension);
  std::optional<std::string> saved;
  try {
    if (!HasCommandCharacter(stem)) {
      const int status = RunCommand("copy " + std::string(kGameFile) + " " + CommandLineName(name));
      if (status == kInterpreterMissing) {
        ShowCommandMessage(InterpreterName() + " not found");
        FinishCommand();
        return std::nullopt;
      }
      if (status != 0) {
        // Nothing was copied: the reason stays readable, and whatever file has the name is
        // left as it is, unless the name is the game file's own.
        RemoveCopyInProgress(kGameFile, name);
        WaitForKey();
        if (ToTheGameFile(name) != GameFileName::kOwn) {
          FinishCommand();
          return std::nullopt;
        }
      }
    }
    SetTextCursor(kPromptRow, 1);
    WriteText(kBlanks, false);
    // A copy that left no file is no save: the terrain stays in memory only.
    if (!FileExists(name)) RaiseError(kFileNotFound);
    // Nor is a name that leads to the game file by another way.
    if (ToTheGameFile(name) == GameFileName::kLink) {
      ShowCommandMessage("File cannot be copied onto itself");
      FinishCommand();
      return std::nullopt;
    }
    SaveTerrain(name);
    saved = name;
  } catch (const RuntimeError& error) {
    ShowCommandError(error);
  }
  FinishCommand();
  return saved;
}

std::optional<std::string> LoadCommand() {
  const std::string stem = AskFileStem();
  const std::string name = stem + std::string(kExtension);
  std::optional<std::string> loaded;
  try {
    LoadTerrain(name);
    loaded = name;
  } catch (const RuntimeError& error) {
    ShowCommandError(error);
  }
  FinishCommand();
  return loaded;
}

bool LoadCopy(const std::string& name) {
  try {
    LoadTerrain(name);
    return true;
  } catch (const RuntimeError& error) {
    ShowCommandError(error);
    FinishCommand();
    return false;
  }
}

void ReferenceCommand(std::optional<HeightArray>& reference) {
  const std::string stem = AskFileStem();
  if (stem.empty()) {
    reference.reset();
  } else {
    try {
      HeightArray heights{};
      LoadTerrain(stem + std::string(kExtension), heights);
      reference = heights;
    } catch (const RuntimeError& error) {
      ShowCommandError(error);
    }
  }
  FinishCommand();
}

}  // namespace marl
