// The edit history: undo and redo of steps (a stroke of the left button, a completed load)
// and whether the terrain differs from what was last loaded or saved.
#pragma once

#include <cstddef>

namespace marl {

inline constexpr std::size_t kMaxSteps = 1000;

// Forgets every step; the terrain as it is now counts as saved.
void ResetHistory();

// A step begins: the terrain as it is now is what an undo of the step gives back.
void BeginStep();
// The step ends with the terrain as it is now; a step that changed nothing is dropped. A
// new step drops the steps that were undone; beyond kMaxSteps the oldest is forgotten.
void EndStep();
bool StepOpen();

// Undo and redo change only Heights and redraw the view where it is. False when there was
// no step to undo or redo.
bool Undo();
bool Redo();
std::size_t UndoSteps();
std::size_t RedoSteps();
// The column changes kept over all steps: the history's size.
std::size_t KeptChanges();

// The terrain as it is now is the one in a file.
void MarkSaved();
bool Unsaved();

}  // namespace marl
