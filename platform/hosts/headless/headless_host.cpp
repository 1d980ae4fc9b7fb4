#include "platform/hosts/headless/headless_host.h"

#include "platform/hosts/desktop/child_process.h"

namespace marl {
namespace {

// Turns with a button held and nothing left to script before the run is given up.
constexpr int kHeldTurnLimit = 1000;

}  // namespace

HeadlessHost& HeadlessHost::Add(Item item) {
  item.together = next_together_;
  next_together_ = false;
  script_.push_back(item);
  return *this;
}

HeadlessHost& HeadlessHost::Key(std::uint8_t ch, std::uint8_t scan) {
  return Add({Kind::kKey, {ch, scan}, {}, false});
}

HeadlessHost& HeadlessHost::Text(std::string_view text) {
  for (char c : text) Key(static_cast<std::uint8_t>(c));
  return *this;
}

HeadlessHost& HeadlessHost::Pointer(int buttons, int x, int y) {
  return PointerUnits(buttons, 2 * x, y);
}

HeadlessHost& HeadlessHost::PointerUnits(int buttons, int x2, int y) {
  script_pointer_ = {buttons, x2, y};
  return Add({Kind::kPointer, {}, script_pointer_, false});
}

HeadlessHost& HeadlessHost::Away() {
  PointerState away = script_pointer_;
  away.away = true;
  return Add({Kind::kPointer, {}, away, false});
}

HeadlessHost& HeadlessHost::Click(int x, int y) {
  return Pointer(1, x, y).Pointer(0, x, y);
}

HeadlessHost& HeadlessHost::Close() {
  return Add({Kind::kClose, {}, {}, false});
}

HeadlessHost& HeadlessHost::Shift(bool held) {
  return Add({Kind::kShift, {held ? std::uint8_t{1} : std::uint8_t{0}, 0}, {}, false});
}

HeadlessHost& HeadlessHost::Together() {
  next_together_ = true;
  return *this;
}

void HeadlessHost::Release() {
  InputQueue& input = input_queue();
  // A close is answered before anything scripted after it.
  while (!script_.empty() && !input.CloseRequested() &&
         (!input.Pending() || script_.front().together)) {
    const Item item = script_.front();
    script_.pop_front();
    if (item.kind == Kind::kKey)
      input.AddKey(item.key);
    else if (item.kind == Kind::kPointer)
      input.AddPointer(item.pointer);
    else if (item.kind == Kind::kShift)
      shift_held = item.key.ch != 0;
    else
      input.AddClose();
  }
}

bool HeadlessHost::ScriptDone() const {
  return script_.empty() && (!InputConnected() || !input_queue().Pending());
}

void HeadlessHost::Present(const Frame& frame) {
  ++frames;
  last_pixels.assign(frame.pixels.begin(), frame.pixels.end());
  last_frame = {frame.width, frame.height, last_pixels};
}

void HeadlessHost::ReadInput() {
  Release();
  if (before_key && input_queue().KeyPending()) before_key();
}

void HeadlessHost::WaitForInput() {
  Release();
  InputQueue& input = input_queue();
  if (input.Pending() || input.CloseRequested()) return;
  // Nothing more will come: a real user would now close the window, or the signal comes.
  if (input.current().buttons == 0 || ++idle_turns_ > kHeldTurnLimit) {
    if (end_signal != 0) {
      signalled_ = true;
    } else {
      // A close the program did not end at (it asks, and waits for an answer that will not
      // come): the run ends as by a signal.
      if (ended_by_exhausted_script) stuck_ = true;
      ended_by_exhausted_script = true;
    }
    input.AddClose();
  }
}

std::optional<std::uint8_t> HeadlessHost::ReadStdinByte() {
  Release();  // the window stays live while keys come from standard input
  if (stdin_bytes.empty()) {
    signalled_ = end_signal != 0;
    return std::nullopt;
  }
  const std::uint8_t byte = stdin_bytes.front();
  stdin_bytes.pop_front();
  return byte;
}

CommandResult HeadlessHost::Spawn(const ProgramCall& call,
                                  const std::function<void(std::string_view)>& output) {
  calls.push_back(call);
  if (!call.command.empty()) last_program = call.command.front();
  if (call.command.size() > 1) commands.push_back(call.command[1]);
  return RunChild(call, output, [this] {
    ++command_turns;
    Release();
    if (input_queue().TakeBreak()) return CommandStop::kBreak;
    if (close_while_running && close_while_running()) {
      input_queue().AddClose();
      return CommandStop::kClose;
    }
    return CommandStop::kNone;
  });
}

}  // namespace marl
