// The steps of `marlterrain shape`: each names an operation of the terrain-form library over
// a range of columns, read from a word such as "fill=1000-1400:150".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game_terrain.h"

namespace marl {

enum class ShapeKind { kFill, kLine, kRamp, kSmooth, kCopy, kMirror, kRaise };

// Columns `first` and `last` as written (a line's ends in its order); `value` is the height
// (fill), the first end's height (line), the passes (smooth), the column pasted at (copy)
// or the change (raise); `end_height` the line's last end's height.
struct ShapeStep {
  ShapeKind kind = ShapeKind::kFill;
  int first = 0;
  int last = 0;
  int value = 0;
  int end_height = 0;
};

inline constexpr int kMostSmoothPasses = 1000;

// false, with what is wrong in words (the step itself not named), for anything but a step.
bool ParseShapeStep(std::string_view text, ShapeStep& step, std::string& reason);

// `block` after the steps in order. A copy step reads the terrain as the steps before it
// left it, or `other` when given.
formats::Block ShapeBlock(const formats::Block& block, std::span<const ShapeStep> steps,
                          const formats::Block* other);

}  // namespace marl
