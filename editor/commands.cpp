#include "editor/commands.h"

#include <string_view>

#include "editor/layout.h"
#include "editor/state.h"
#include "editor/terrain.h"
#include "editor/view.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/run_command.h"

namespace marl {
namespace {

constexpr std::string_view kExtension = ".exe";
constexpr std::string_view kBlanks = "        ";

// An error of a command: its message on the prompt row until a key is pressed.
void ShowCommandError(const RuntimeError& error) {
  SetTextCursor(kPromptRow, 1);
  WriteText(std::string(static_cast<std::size_t>(TextColumns()), ' '), false);
  SetTextCursor(kPromptRow, 1);
  WriteText(ErrorMessage(error.number), false);
  WaitForKey();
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

void FinishCommand() {
  ClearScreen();
  DrawView(ViewLeft);
}

}  // namespace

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
      if (status != 0) WaitForKey();  // nothing was copied: leave the reason readable
    }
    SetTextCursor(kPromptRow, 1);
    WriteText(kBlanks, false);
    // A copy that left no file is no save: the terrain stays in memory only.
    if (!FileExists(name)) RaiseError(kFileNotFound);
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

}  // namespace marl
