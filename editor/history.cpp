/*
 * Turns edits of Heights into undoable steps by comparing a copy taken in BeginStep with the
 * heights found at EndStep. Undo and Redo move one position through the list of steps, write the
 * old or new heights back and redraw. The saved heights are a separate full copy, so undoing back
 * to them makes the terrain count as saved again.
 */
#include "editor/history.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "editor/state.h"
#include "editor/view.h"

namespace marl {
namespace {

struct ColumnChange {
  std::uint16_t column;
  std::int16_t before;
  std::int16_t after;
};

// Only the columns a step changed are kept: a stroke is usually a few dozen of them.
using Step = std::vector<ColumnChange>;

struct History {
  std::deque<Step> steps;
  std::size_t done = 0;  // steps[0, done) are applied, the rest were undone
  std::optional<HeightArray> step_start;
  HeightArray saved{};
};

History history;

}  // namespace

void ResetHistory() {
  history = History{};
  history.saved = Heights;
}

// A second call before EndStep moves the start, and changes made up to then enter no step.
void BeginStep() {
  history.step_start = Heights;
}

bool StepOpen() {
  return history.step_start.has_value();
}

void EndStep() {
  if (!history.step_start) return;
  Step step;
  for (std::size_t c = 0; c < Heights.size(); ++c) {
    const std::int16_t before = (*history.step_start)[c];
    if (before != Heights[c]) step.push_back({static_cast<std::uint16_t>(c), before, Heights[c]});
  }
  history.step_start.reset();
  if (step.empty()) return;
  // A new step discards the undone ones: with 5 steps and done at 3, steps[3] and steps[4] go.
  history.steps.resize(history.done);
  history.steps.push_back(std::move(step));
  if (history.steps.size() > kMaxSteps) history.steps.pop_front();
  // Taken from the size after the trim, since dropping the oldest step shifts the others down.
  history.done = history.steps.size();
}

bool Undo() {
  if (history.done == 0) return false;
  // Lowered first, so that done indexes the last applied step: from 3, steps[2] is reverted.
  --history.done;
  for (const ColumnChange& change : history.steps[history.done])
    Heights[change.column] = change.before;
  DrawView(ViewLeft);
  return true;
}

bool Redo() {
  if (history.done == history.steps.size()) return false;
  for (const ColumnChange& change : history.steps[history.done])
    Heights[change.column] = change.after;
  ++history.done;
  DrawView(ViewLeft);
  return true;
}

std::size_t UndoSteps() {
  return history.done;
}

std::size_t RedoSteps() {
  return history.steps.size() - history.done;
}

std::size_t KeptChanges() {
  std::size_t changes = 0;
  for (const Step& step : history.steps) changes += step.size();
  return changes;
}

void MarkSaved() {
  history.saved = Heights;
}

bool Unsaved() {
  return Heights != history.saved;
}

}  // namespace marl
