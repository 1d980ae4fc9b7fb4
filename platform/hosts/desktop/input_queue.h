// What a window has reported that the program has not taken yet: its keys in order, its
// pointer states in order, and the pointer's latest state.
#pragma once

#include <algorithm>
#include <deque>
#include <optional>

#include "platform/host.h"

namespace marl {

class InputQueue {
 public:
  void AddKey(KeyResult key) { keys_.push_back(key); }
  // A new pointer state, which is also the current one.
  void AddPointer(PointerState state) {
    current_ = state;
    pointers_.push_back(state);
  }

  std::optional<KeyResult> TakeKey() {
    if (keys_.empty()) return std::nullopt;
    const KeyResult key = keys_.front();
    keys_.pop_front();
    return key;
  }
  // The next state not yet taken, or the current one when all have been taken.
  PointerState TakePointer() {
    if (pointers_.empty()) return current_;
    const PointerState state = pointers_.front();
    pointers_.pop_front();
    return state;
  }

  const PointerState& current() const { return current_; }
  bool PointerPending() const { return !pointers_.empty(); }
  bool Pending() const { return !keys_.empty() || !pointers_.empty(); }

  // While a program runs the buttons do nothing: the states queued meanwhile are dropped
  // (the pointer's current state still moves).
  void DropPointers() { pointers_.clear(); }
  // Takes a Ctrl-Break from among the keys typed ahead, leaving the others waiting.
  bool TakeBreak() {
    const auto ctrl_break = std::find(keys_.begin(), keys_.end(), KeyResult{0, 0});
    if (ctrl_break == keys_.end()) return false;
    keys_.erase(ctrl_break);
    return true;
  }

 private:
  std::deque<KeyResult> keys_;
  std::deque<PointerState> pointers_;
  PointerState current_{0, 0, 0, true};  // not in the window until it moves there
};

}  // namespace marl
