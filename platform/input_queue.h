// The program's input as the host reports it: keys, pointer states and closes of the window.
// The platform services own the one queue and take from it; the host puts into it what its
// machine reports.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>

namespace marl {

// A key as the BIOS keyboard layer reports it: a character, or 0 and a scan code.
struct KeyResult {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyResult&, const KeyResult&) = default;
};

// One state of the pointing device, in pixels of the 320x200 picture (x may carry a half
// pixel: x2 is in units of half a pixel column, 0..639 inside the picture). Values outside
// the picture are allowed; the mouse driver clamps them.
struct PointerState {
  int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int x2 = 0;
  int y = 0;
  bool away = false;  // the pointer has left the window (x2 and y are where it was last)
  friend bool operator==(const PointerState&, const PointerState&) = default;
};

// What the host has reported that the program has not taken yet: its keys in order, its
// pointer states in order, the pointer's latest state, and whether the window was closed.
class InputQueue {
 public:
  void AddKey(KeyResult key) { keys_.push_back(key); }
  // A new pointer state, which is also the current one.
  void AddPointer(PointerState state) {
    current_ = state;
    pointers_.push_back(state);
  }
  // The user closed the window.
  void AddClose() { close_ = true; }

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
  // The program answered the close and goes on; the next close asks again.
  void ClearClose() { close_ = false; }

  const PointerState& current() const { return current_; }
  bool KeyPending() const { return !keys_.empty(); }
  bool PointerPending() const { return !pointers_.empty(); }
  bool Pending() const { return !keys_.empty() || !pointers_.empty(); }
  bool CloseRequested() const { return close_; }

  // Drops the states not yet taken; the current one stays the latest.
  void DropPointers() { pointers_.clear(); }
  // Takes a Ctrl-Break from among the keys typed ahead, leaving the others waiting.
  bool TakeBreak() {
    const auto ctrl_break = std::find(keys_.begin(), keys_.end(), KeyResult{0, 0});
    if (ctrl_break == keys_.end()) return false;
    keys_.erase(ctrl_break);
    return true;
  }
  // Empty, with the pointer not in the window, as at the start.
  void Clear() {
    keys_.clear();
    pointers_.clear();
    current_ = kOutside;
    close_ = false;
  }

 private:
  std::deque<KeyResult> keys_;
  std::deque<PointerState> pointers_;
  static constexpr PointerState kOutside{0, 0, 0, true};  // not in the window until it moves there
  PointerState current_ = kOutside;
  bool close_ = false;
};

}  // namespace marl
