#include "platform/hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/frame.h"
#include "platform/hosts/web/web_keys.h"

namespace marl {
namespace {

constexpr const char* kCanvas = "#screen";
// The page ends a run as a terminal's SIGTERM ends a program: without asking.
constexpr int kEndedByPage = 15;
constexpr int kNoTouch = -1;

// The copy the page asked the editor to open, kept here: the page may ask before the program
// has started, and the run that starts then opens it.
std::optional<CopyToOpen> asked_copy;

// The page's side: the canvas, the page's look of it, the pointer drawn over it, sound and
// the report. Every hook but the canvas is optional, so the module also runs on a bare page.
// The canvas is painted in the browser's animation frames: each frame puts the rectangle
// that changed since the one before, then the page's look of each changed part and the
// pointer, once, and only when something changed. A frame that has its picture leaves what
// changes after it to the next one.
// clang-format off
EM_JS(void, SetUpPainting, (), {
  const paint = (time) => {
    Module.marlPainting = 0;
    Module.marlPainted = time;
    const rows = Module.marlRows;
    Module.marlRows = null;
    if (rows) {
      const canvas = document.getElementById('screen');
      if (canvas.width != rows.width || canvas.height != rows.height) {
        canvas.width = rows.width;
        canvas.height = rows.height;
      }
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rows.rgba, rows.width * rows.height * 4);
      canvas.getContext('2d').putImageData(new ImageData(pixels, rows.width, rows.height), 0, 0,
                                           rows.left, rows.first, rows.right - rows.left,
                                           rows.last - rows.first + 1);
      if (Module.marlFrame) Module.marlFrame(rows.bands);
    }
    const pointer = Module.marlPointerNext;
    Module.marlPointerNext = null;
    if (pointer && Module.marlPointer) Module.marlPointer(pointer.x, pointer.y, pointer.visible);
  };
  Module.marlPaintNextFrame = () => {
    if (!Module.marlPainting) Module.marlPainting = requestAnimationFrame(paint);
  };
  // What waits for the next frame, painted at once (in the animation frame of `time`, unless
  // that one has painted already): the program ends with its last screen.
  Module.marlPaintNow = (time) => {
    if (!Module.marlPainting || (time !== undefined && time === Module.marlPainted)) return;
    cancelAnimationFrame(Module.marlPainting);
    paint(time);
  };
});

EM_JS(void, PaintNow, (), {
  if (Module.marlPaintNow) Module.marlPaintNow();
});

// Columns left..right-1 of rows first..last of the RGBA picture at `rgba` changed: they go to
// the canvas with the next animation frame, together with any that changed before it (the
// page's look redraws each such part alone: a band of rows [first, end), or of those columns
// only, [first, end, left, right)).
EM_JS(void, PutRows, (const std::uint8_t* rgba, int width, int height, int first, int last,
                      int left, int right), {
  const rows = Module.marlRows;
  const band = left == 0 && right == width ? [first, last + 1] : [first, last + 1, left, right];
  if (rows && rows.rgba == rgba && rows.width == width && rows.height == height) {
    rows.first = Math.min(rows.first, first);
    rows.last = Math.max(rows.last, last);
    rows.left = Math.min(rows.left, left);
    rows.right = Math.max(rows.right, right);
    rows.bands.push(band);
  } else if (rows) {
    Module.marlRows = {rgba, width, height, first: 0, last: height - 1, left: 0, right: width,
                       bands: [[0, height]]};
  } else {
    Module.marlRows = {rgba, width, height, first, last, left, right, bands: [band]};
  }
  Module.marlPaintNextFrame();
});

EM_JS(void, ShowPointer, (int x, int y, int visible), {
  Module.marlPointerNext = {x, y, visible: !!visible};
  Module.marlPaintNextFrame();
});

// The pointer's events, from the canvas (a press) and the whole document (moves and releases,
// so that a drag goes on beyond the canvas), each with its fractional position from the
// canvas's top left in CSS pixels and the canvas's CSS size; a move carries the positions
// the browser merged into it, in their order. Fingers come as touches on the canvas, which
// neither scrolls nor zooms the page meanwhile.
EM_JS(void, ListenToPointer, (int on), {
  const canvas = document.getElementById('screen');
  const old = Module.marlPointerListeners;
  if (old) {
    for (const l of old) l[0].removeEventListener(l[1], l[2]);
    Module.marlPointerListeners = null;
  }
  if (!on) return;
  const send = (kind, event) => {
    if (event.pointerType == 'touch') return;  // as touches, below
    const box = canvas.getBoundingClientRect();
    const merged = kind == 1 && event.getCoalescedEvents ? event.getCoalescedEvents() : [];
    const tool = Module.marlTool ? Module.marlTool() : "";
    Module.marlShift = event.shiftKey || tool == 'flat';
    for (const e of merged.length ? merged : [event])
      Module._marl_web_pointer(kind, event.type == 'pointercancel' ? 0 :
                               tool == 'line' && e.buttons == 1 ? 2 : e.buttons,
                               e.clientX - box.left, e.clientY - box.top, box.width, box.height);
  };
  const touch = (kind, event) => {
    event.preventDefault();
    const tool = Module.marlTool ? Module.marlTool() : "";
    Module.marlShift = tool == 'flat';
    Module.marlTouchButton = tool == 'line' ? 2 : 1;
    const box = canvas.getBoundingClientRect();
    for (const t of event.changedTouches)
      Module._marl_web_touch(kind, t.identifier, t.clientX - box.left, t.clientY - box.top,
                             box.width, box.height);
  };
  const listeners = [
    [canvas, 'pointerdown', (event) => send(0, event)],
    [document, 'pointermove', (event) => send(1, event)],
    [document, 'pointerup', (event) => send(2, event)],
    [document, 'pointercancel', (event) => send(2, event)],
    [canvas, 'mousedown', (event) => event.preventDefault()],  // no selection drag from it
    [canvas, 'touchstart', (event) => touch(0, event)],
    [canvas, 'touchmove', (event) => touch(1, event)],
    [canvas, 'touchend', (event) => touch(2, event)],
    [canvas, 'touchcancel', (event) => touch(2, event)],
  ];
  for (const l of listeners) l[0].addEventListener(l[1], l[2], {passive: false});
  Module.marlPointerListeners = listeners;
});

// The status line: the page puts it up at its next animation frame.
EM_JS(void, PutStatus, (const char* text, int length), {
  const s = new TextDecoder('utf-8').decode(HEAPU8.subarray(text, text + length));
  if (Module.marlStatus) Module.marlStatus(s);
});

EM_JS(int, JoinedBox, (), {
  return Module.marlJoined && Module.marlJoined() ? 1 : 0;
});

// The button one finger is: the left, or the right while the page's line tool is on.
EM_JS(int, TouchButton, (), {
  return Module.marlTouchButton || 1;
});

EM_JS(int, ClassicBox, (), {
  return Module.marlClassic && Module.marlClassic() ? 1 : 0;
});

// Shift as the pointer's last event had it.
EM_JS(int, ShiftDown, (), {
  return Module.marlShift ? 1 : 0;
});

// The system clipboard, through the asynchronous Clipboard API; the browser may ask the
// user first, and a refusal is told to the page.
EM_JS(void, WriteClipboard, (const char* text, int length), {
  const s = new TextDecoder('utf-8').decode(HEAPU8.subarray(text, text + length));
  const refused = () => { if (Module.marlClipboardRefused) Module.marlClipboardRefused('write'); };
  try {
    navigator.clipboard.writeText(s).catch(refused);
  } catch (e) {
    refused();
  }
});

// The clipboard's text as UTF-8, kept for TakeClipboard: its length in bytes, or -1.
EM_ASYNC_JS(int, ReadClipboard, (), {
  Module.marlClipboardBytes = null;
  try {
    Module.marlClipboardBytes = new TextEncoder().encode(await navigator.clipboard.readText());
  } catch (e) {
    if (Module.marlClipboardRefused) Module.marlClipboardRefused('read');
    return -1;
  }
  return Module.marlClipboardBytes.length;
});

EM_JS(void, TakeClipboard, (char* bytes), {
  HEAPU8.set(Module.marlClipboardBytes, bytes);
  Module.marlClipboardBytes = null;
});

EM_JS(void, LabelPrompt, (const char* text, int length), {
  const s = new TextDecoder('utf-8').decode(HEAPU8.subarray(text, text + length));
  if (Module.marlPromptAsks) Module.marlPromptAsks(s);
});

EM_JS(void, Tone, (), {
  try {
    const audio = Module.marlAudio || (Module.marlAudio = new AudioContext());
    const osc = audio.createOscillator();
    osc.type = 'square';
    osc.frequency.value = 800;
    const gain = audio.createGain();
    gain.gain.value = 0.1;
    osc.connect(gain).connect(audio.destination);
    osc.start();
    osc.stop(audio.currentTime + 0.25);
  } catch (e) {}
});

EM_JS(void, Say, (const char* text, int length, int report), {
  const s = new TextDecoder('latin1').decode(HEAPU8.subarray(text, text + length));
  const hook = report ? Module.marlReport : Module.marlStdout;
  if (hook) hook(s); else console.log(s);
});

// Sleeps until Wake, or until `timeout_ms` passed when it is not negative. The program's
// loop unwinds into the browser's event loop meanwhile: a wait costs nothing.
EM_ASYNC_JS(void, Sleep, (int timeout_ms), {
  await new Promise(resolve => {
    let timer = 0;
    Module.marlWake = () => {
      Module.marlWake = null;
      if (timer) clearTimeout(timer);
      resolve();
    };
    if (timeout_ms >= 0) timer = setTimeout(Module.marlWake, timeout_ms);
  });
});

EM_JS(void, Wake, (), {
  if (Module.marlWake) Module.marlWake();
});

// Pointer states wake the program at the next animation frame, all of them at once; what it
// draws meanwhile is painted in that same frame.
EM_JS(void, WakeForFrame, (), {
  if (Module.marlWakeFrame) return;
  Module.marlWakeFrame = requestAnimationFrame(() => {
    Module.marlWakeFrame = 0;
    if (Module.marlWake) Module.marlWake();
  });
  requestAnimationFrame((time) => { if (Module.marlPaintNow) Module.marlPaintNow(time); });
});

// What the program waits in, for the page: the main loop, the name prompt or another wait.
EM_JS(void, TellWaiting, (int wait), {
  if (Module.marlWaiting) Module.marlWaiting(['other', 'editing', 'prompt'][wait]);
});

// The page asked the run to end (to start another).
EM_JS(int, EndAsked, (), {
  return Module.marlEndAsked ? 1 : 0;
});
// clang-format on

// The EGA colours as the canvas takes them: R, G, B, A bytes.
constexpr std::array<std::uint32_t, 16> kRgba = [] {
  std::array<std::uint32_t, 16> table{};
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint32_t c = kEgaPalette[i];
    table[i] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  }
  return table;
}();

class WebHost final : public Host {
 public:
  WebHost() = default;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;
  ~WebHost() override { RestoreDisplay(); }

  bool OpenDisplay() override {
    emscripten_set_keydown_callback(kCanvas, this, true, &WebHost::OnKey);
    listening = this;
    SetUpPainting();
    ListenToPointer(1);
    open_ = true;
    return true;
  }

  // Each run of rows that changed goes to the canvas, as far across as it changed (a new
  // size: the whole picture).
  void Present(const Frame& frame) override {
    if (!open_) return;
    const auto size = static_cast<std::size_t>(frame.width * frame.height);
    if (frame.pixels.size() < size) return;
    if (frame.width != width_ || frame.height != height_) {
      width_ = frame.width;
      height_ = frame.height;
      previous_.resize(size);
      rgba_.resize(size);
      PutChanged(frame, 0, frame.height, 0, frame.width);
      return;
    }
    const auto row_bytes = static_cast<std::size_t>(frame.width);
    const auto row = [&](const std::uint8_t* pixels, int y) {
      return pixels + static_cast<std::size_t>(y) * row_bytes;
    };
    const auto same = [&](int y) {
      return std::memcmp(row(frame.pixels.data(), y), row(previous_.data(), y), row_bytes) == 0;
    };
    for (int y = 0; y < frame.height; ++y) {
      if (same(y)) continue;
      int end = y + 1;
      while (end < frame.height && !same(end)) ++end;
      // The columns that changed in these rows, from the first to the last.
      int left = frame.width;
      int right = 0;
      for (int r = y; r < end; ++r) {
        const std::uint8_t* now = row(frame.pixels.data(), r);
        const std::uint8_t* was = row(previous_.data(), r);
        int from = 0;
        while (from < left && now[from] == was[from]) ++from;
        int to = frame.width;
        while (to > right && now[to - 1] == was[to - 1]) --to;
        left = std::min(left, from);
        right = std::max(right, to);
      }
      PutChanged(frame, y, end, left, right);
      y = end;
    }
  }

  void RestoreDisplay() override {
    if (!open_) return;
    emscripten_set_keydown_callback(kCanvas, nullptr, true, nullptr);
    ListenToPointer(0);
    listening = nullptr;
    PutDueStatus();
    ShowPointer(0, 0, 0);
    PaintNow();
    open_ = false;
  }

  void KeepTextScreen(std::string_view text) override {
    Say(text.data(), static_cast<int>(text.size()), 1);
  }

  // The page's events come in while the program sleeps in WaitForInput.
  void ReadInput() override {}

  void WaitForInput() override {
    if (input_queue().Pending() || (wait_ == InputWait::kEvent && asked_copy)) return;
    if (wait_ != told_) {
      told_ = wait_;
      TellWaiting(static_cast<int>(wait_));
    }
    PutDueStatus();
    // A held button repaints the same column every turn: once an animation frame is enough.
    if (buttons_ != 0) WakeForFrame();
    Sleep(-1);
  }

  void WaitingIn(InputWait wait) override { wait_ = wait; }
  // Only the page closes a run, as a signal ends a program: a tab that closes takes the
  // program with it.
  int EndSignal() const override { return EndAsked() != 0 ? kEndedByPage : 0; }
  bool HasPointer() const override { return true; }
  std::optional<CopyToOpen> TakeCopyToOpen() override {
    return std::exchange(asked_copy, std::nullopt);
  }

  void PointerVisible(bool visible) override {
    pointer_visible_ = visible;
    ShowPointer(PointerColumn(), PointerRow(), visible);
  }

  void Beep() override { Tone(); }
  void PromptAsks(std::string_view asks) override {
    LabelPrompt(asks.data(), static_cast<int>(asks.size()));
  }
  bool ShiftHeld() const override { return ShiftDown() != 0; }
  void PutClipboardText(std::string_view text) override {
    WriteClipboard(text.data(), static_cast<int>(text.size()));
  }
  std::optional<std::string> ClipboardText() override {
    const int length = ReadClipboard();
    if (length < 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    TakeClipboard(text.data());
    return text;
  }
  // The editor sets its line for each pointer state it takes: the page is given the last one
  // of each turn, as the program waits again.
  void ShowStatus(std::string_view status) override {
    status_ = status;
    status_due_ = true;
  }

  bool StdinRedirected() const override { return false; }
  bool StdoutRedirected() const override { return false; }
  std::optional<std::uint8_t> ReadStdinByte() override { return std::nullopt; }
  void WriteStdout(std::string_view bytes) override {
    Say(bytes.data(), static_cast<int>(bytes.size()), 0);
  }
  void ShowFatalReport(std::string_view text, bool waits_for_key) override {
    if (!waits_for_key) Say(text.data(), static_cast<int>(text.size()), 1);
  }

  // A page starts no programs.
  bool StartsPrograms() const override { return false; }
  CommandResult Spawn(const ProgramCall&, const std::function<void(std::string_view)>&) override {
    return {};
  }

 private:
  static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void* self) {
    auto& host = *static_cast<WebHost*>(self);
    // Keys the program would not act on where it waits stay the browser's.
    if (LeftToBrowser(event->key,
                      host.wait_ == InputWait::kEvent && !host.input_queue().KeyPending()))
      return EM_FALSE;
    const auto key = WebKey(event->key, event->ctrlKey != 0, event->altKey != 0);
    if (!key) return EM_FALSE;  // the browser keeps keys without a code
    host.input_queue().AddKey(*key);
    Wake();
    return EM_TRUE;
  }

  // kind 0 a press on the canvas, 1 a move, 2 a release anywhere on the page.
 public:
  void OnPointer(int kind, int buttons, double x, double y, double width, double height) {
    Point(buttons & 7, x, y, width, height, kind == 0);
  }

  // One finger on the canvas is the left button (the right one while the page's line tool
  // is on), where the mouse would be; other fingers are not counted. kind 0 a finger down, 1 a
  // move, 2 a finger lifted or its touch cancelled.
  void OnTouch(int kind, long finger, double x, double y, double width, double height) {
    if (kind == 0 && touch_ == kNoTouch)
      touch_ = finger;
    else if (finger != touch_)
      return;
    const bool lifted = kind == 2;
    if (lifted) touch_ = kNoTouch;
    Point(lifted ? 0 : TouchButton(), x, y, width, height, true);
  }

  static inline WebHost* listening = nullptr;  // the host the page's pointer events go to

 private:
  // A pointer state at a position from the canvas's top left, in CSS pixels of a canvas of
  // that CSS size.
  void Point(int buttons, double x, double y, double width, double height, bool press) {
    const bool inside = x >= 0 && y >= 0 && x < width && y < height;
    // Outside the canvas only a drag that began on it counts, as a window captures it; the
    // first move out says the pointer left.
    InputQueue& input = input_queue();
    if (!inside && buttons_ == 0 && !press) {
      if (!input.current().away) {
        PointerState away = input.current();
        away.away = true;
        input.AddPointer(away);
        WakeForFrame();
      }
      return;
    }
    buttons_ = buttons;
    input.AddPointer(WebPointer(buttons_, x, y, width, height));
    if (pointer_visible_) ShowPointer(PointerColumn(), PointerRow(), 1);
    WakeForFrame();
  }

  // Columns left..right-1 of rows first..end-1 of the frame, kept and converted, go to the
  // canvas (the rest of those rows is as it was).
  void PutChanged(const Frame& frame, int first, int end, int left, int right) {
    const auto row_bytes = static_cast<std::size_t>(frame.width);
    for (int y = first; y < end; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * row_bytes;
      std::memcpy(previous_.data() + at + static_cast<std::size_t>(left),
                  frame.pixels.data() + at + static_cast<std::size_t>(left),
                  static_cast<std::size_t>(right - left));
      for (std::size_t i = at + static_cast<std::size_t>(left);
           i < at + static_cast<std::size_t>(right); ++i)
        rgba_[i] = kRgba[previous_[i] & 15u];
    }
    PutRows(reinterpret_cast<const std::uint8_t*>(rgba_.data()), width_, height_, first, end - 1,
            left, right);
  }

  void PutDueStatus() {
    if (!status_due_) return;
    status_due_ = false;
    PutStatus(status_.data(), static_cast<int>(status_.size()));
  }

  // Where the arrow's hot spot is drawn: the picture's edge for a position beyond it.
  int PointerColumn() const { return ClampedPointerColumn(input_queue().current().x2); }
  int PointerRow() const { return ClampedPointerRow(input_queue().current().y); }

  bool open_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> previous_;
  std::vector<std::uint32_t> rgba_;

  int buttons_ = 0;
  long touch_ = kNoTouch;  // the finger that is the button
  bool pointer_visible_ = false;
  std::string status_;  // the status line, put up once the program waits
  bool status_due_ = false;
  InputWait wait_ = InputWait::kOther;
  InputWait told_ = InputWait::kOther;  // what the page was last told
};

}  // namespace

std::unique_ptr<Host> MakeWebHost() {
  return std::make_unique<WebHost>();
}

EditorOptions PageOptions() {
  return {.joined_strokes = JoinedBox() != 0, .classic = ClassicBox() != 0};
}

}  // namespace marl

extern "C" EMSCRIPTEN_KEEPALIVE void marl_web_pointer(int kind, int buttons, double x, double y,
                                                      double width, double height) {
  if (marl::WebHost::listening)
    marl::WebHost::listening->OnPointer(kind, buttons, x, y, width, height);
}

extern "C" EMSCRIPTEN_KEEPALIVE void marl_web_touch(int kind, long finger, double x, double y,
                                                    double width, double height) {
  if (marl::WebHost::listening)
    marl::WebHost::listening->OnTouch(kind, finger, x, y, width, height);
}

// The page's import and its links: the editor opens the copy `name` of its folder, or, with
// `terrain` (the 3000 heights), those heights unsaved under that name, once it waits in its
// main loop again.
extern "C" EMSCRIPTEN_KEEPALIVE void marl_open_copy(const char* name, std::size_t name_size,
                                                    const std::uint8_t* terrain,
                                                    std::size_t terrain_size) {
  marl::asked_copy = marl::CopyToOpen{std::string(name, name_size),
                                      std::vector<std::uint8_t>(terrain, terrain + terrain_size)};
  marl::Wake();
}
