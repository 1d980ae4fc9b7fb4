// The pointer positions a window system merged into one move message, recovered from its
// history of recent moves (on Windows, GetMouseMovePointsEx): the queue holds one move when
// the program reads it later than the pointer moved, and the driver is to see every position
// the pointer passed through, in the order it did.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace marl {

// A position in screen pixels and the time it was reached, in milliseconds of a clock that
// wraps around.
struct MovePoint {
  int x = 0;
  int y = 0;
  std::uint32_t time = 0;
  friend bool operator==(const MovePoint&, const MovePoint&) = default;
};

// The history's moves up to and including `latest`, newest first, at most out.size() of
// them; a negative count when `latest` is not in the history.
using MoveHistory = int (*)(const MovePoint& latest, std::span<MovePoint> out, void* context);

inline constexpr int kMoveHistoryLength = 64;

// The positions between the move handled before (`previous`) and the one just delivered
// (`latest`), oldest first; empty when the history does not have `latest`, or nothing came
// between. The search stops at `previous` itself or at the first move older than it. A
// position the same as the one before it (a move the system recorded when the window, not
// the pointer, moved) is no new position and is left out.
inline std::vector<MovePoint> MergedMoves(const MovePoint& previous, const MovePoint& latest,
                                          MoveHistory history, void* context) {
  std::array<MovePoint, kMoveHistoryLength> points{};
  const int n = history(latest, points, context);
  std::vector<MovePoint> between;
  if (n <= 1 || !(points[0] == latest)) return between;
  for (int i = 1; i < n && i < kMoveHistoryLength; ++i) {
    const MovePoint& p = points[static_cast<std::size_t>(i)];
    if (p == previous) break;
    // Older than the move handled before (the clock may have wrapped in between).
    if (static_cast<std::int32_t>(p.time - previous.time) < 0) break;
    between.push_back(p);
  }
  std::vector<MovePoint> moves;
  MovePoint before = previous;
  for (auto p = between.rbegin(); p != between.rend(); ++p) {
    if (p->x == before.x && p->y == before.y) continue;
    moves.push_back(*p);
    before = *p;
  }
  if (!moves.empty() && moves.back().x == latest.x && moves.back().y == latest.y) moves.pop_back();
  return moves;
}

// A move as the host handled it: where on the screen and when, and the pixel of the picture
// under it.
struct PointerMove {
  MovePoint at;
  int column = 0;
  int row = 0;
};

// MergedMoves, asking the history only when something may lie between: a pointer that went
// straight on from one pixel of the picture to the same one or to one beside, above or below
// it passed no other pixel on the way. (Corner to corner it may have crossed either
// neighbour.) Each ask is a call into the system, which a slow drag would make at every move.
inline std::vector<MovePoint> MergedMoves(const PointerMove& previous, const PointerMove& latest,
                                          MoveHistory history, void* context) {
  if (std::abs(latest.column - previous.column) + std::abs(latest.row - previous.row) <= 1)
    return {};
  return MergedMoves(previous.at, latest.at, history, context);
}

}  // namespace marl
