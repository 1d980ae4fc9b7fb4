#include "platform/hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/frame.h"
#include "platform/hosts/web/web_keys.h"

namespace marl {
namespace {

constexpr const char* kCanvas = "#screen";
constexpr int kFrameIntervalMs = 16;
// The page ends a run as a terminal's SIGTERM ends a program: without asking.
constexpr int kEndedByPage = 15;
constexpr int kNoTouch = -1;

// The page's side: the canvas, the page's look of it, the pointer drawn over it, sound and
// the report. Every hook but the canvas is optional, so the module also runs on a bare page.
// clang-format off
EM_JS(void, PutRows, (const std::uint8_t* rgba, int width, int height, int first, int last), {
  const canvas = document.getElementById('screen');
  if (canvas.width != width || canvas.height != height) {
    canvas.width = width;
    canvas.height = height;
  }
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0, 0, first,
                                       width, last - first + 1);
  if (Module.marlFrame) Module.marlFrame();
});

EM_JS(void, CanvasBox, (double* box), {
  const r = document.getElementById('screen').getBoundingClientRect();
  HEAPF64[box >> 3] = r.left;
  HEAPF64[(box >> 3) + 1] = r.top;
  HEAPF64[(box >> 3) + 2] = r.width;
  HEAPF64[(box >> 3) + 3] = r.height;
});

EM_JS(void, ShowPointer, (int x, int y, int visible), {
  if (Module.marlPointer) Module.marlPointer(x, y, !!visible);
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
    emscripten_set_mousedown_callback(kCanvas, this, true, &WebHost::OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true,
                                      &WebHost::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true,
                                    &WebHost::OnMouse);
    emscripten_set_touchstart_callback(kCanvas, this, true, &WebHost::OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, true, &WebHost::OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, true, &WebHost::OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, true, &WebHost::OnTouch);
    open_ = true;
    return true;
  }

  void Present(const Frame& frame) override {
    if (!open_) return;
    const auto size = static_cast<std::size_t>(frame.width * frame.height);
    if (frame.pixels.size() < size) return;
    int first = 0;
    int last = frame.height - 1;
    if (frame.width == width_ && frame.height == height_) {
      const auto row_bytes = static_cast<std::size_t>(frame.width);
      first = frame.height;
      last = -1;
      for (int y = 0; y < frame.height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * row_bytes;
        if (std::memcmp(frame.pixels.data() + at, previous_.data() + at, row_bytes) == 0) continue;
        first = std::min(first, y);
        last = y;
      }
      if (last < first) return;  // nothing changed: the canvas keeps its picture
    }
    width_ = frame.width;
    height_ = frame.height;
    previous_.assign(frame.pixels.begin(), frame.pixels.begin() + static_cast<long>(size));
    rgba_.resize(size);
    for (std::size_t i = 0; i < size; ++i) rgba_[i] = kRgba[previous_[i] & 15u];
    PutRows(reinterpret_cast<const std::uint8_t*>(rgba_.data()), width_, height_, first, last);
  }

  void RestoreDisplay() override {
    if (!open_) return;
    emscripten_set_keydown_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_mousedown_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
    emscripten_set_touchstart_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_touchmove_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_touchend_callback(kCanvas, nullptr, true, nullptr);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, true, nullptr);
    ShowPointer(0, 0, 0);
    open_ = false;
  }

  void KeepTextScreen(std::string_view text) override {
    Say(text.data(), static_cast<int>(text.size()), 1);
  }

  std::optional<KeyResult> TakeKey() override {
    if (keys_.empty()) return std::nullopt;
    const KeyResult key = keys_.front();
    keys_.pop_front();
    return key;
  }

  void WaitForInput() override {
    if (!keys_.empty() || !pointers_.empty()) return;
    if (wait_ != told_) {
      told_ = wait_;
      TellWaiting(static_cast<int>(wait_));
    }
    // A held button repaints the same column every turn: once a frame is enough.
    Sleep(buttons_ != 0 ? kFrameIntervalMs : -1);
  }

  void WaitingIn(InputWait wait) override { wait_ = wait; }
  // Only the page closes a run: a tab that closes takes the program with it.
  bool CloseRequested() const override { return EndAsked() != 0; }
  void ClearCloseRequest() override {}
  int EndSignal() const override { return EndAsked() != 0 ? kEndedByPage : 0; }
  bool HasPointer() const override { return true; }

  bool PointerPending() const override { return !pointers_.empty(); }
  PointerState TakePointer() override {
    if (pointers_.empty()) return current_;
    const PointerState state = pointers_.front();
    pointers_.pop_front();
    return state;
  }

  void PointerVisible(bool visible) override {
    pointer_visible_ = visible;
    ShowPointer(PointerColumn(), PointerRow(), visible);
  }

  void Beep() override { Tone(); }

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
  CommandResult Spawn(const std::string&, const std::string&,
                      const std::function<void(std::string_view)>&) override {
    return {};
  }

 private:
  static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void* self) {
    auto& host = *static_cast<WebHost*>(self);
    // Keys the program would not act on where it waits stay the browser's.
    if (LeftToBrowser(event->key, host.wait_ == InputWait::kEvent && host.keys_.empty()))
      return EM_FALSE;
    const auto key = WebKey(event->key, event->ctrlKey != 0, event->altKey != 0);
    if (!key) return EM_FALSE;  // the browser keeps keys without a code
    host.keys_.push_back(*key);
    Wake();
    return EM_TRUE;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto& host = *static_cast<WebHost*>(self);
    const bool press = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    if (!host.Point(event->buttons & 7, static_cast<double>(event->clientX),
                    static_cast<double>(event->clientY), press))
      return EM_FALSE;
    return press ? EM_TRUE : EM_FALSE;
  }

  // One finger on the canvas is the left button, where the mouse would be; other fingers
  // are not counted. The page neither scrolls nor zooms meanwhile.
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
    auto& host = *static_cast<WebHost*>(self);
    for (int i = 0; i < event->numTouches; ++i) {
      const EmscriptenTouchPoint& touch = event->touches[i];
      if (!touch.isChanged) continue;
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART && host.touch_ == kNoTouch) {
        host.touch_ = touch.identifier;
      } else if (touch.identifier != host.touch_) {
        continue;
      }
      const bool lifted = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
      if (lifted) host.touch_ = kNoTouch;
      host.Point(lifted ? 0 : 1, static_cast<double>(touch.clientX),
                 static_cast<double>(touch.clientY), true);
    }
    return EM_TRUE;
  }

  // A pointer state at a position of the page (CSS pixels); false when it does not count.
  bool Point(int buttons, double client_x, double client_y, bool press) {
    std::array<double, 4> box{};
    CanvasBox(box.data());
    const double x = client_x - box[0];
    const double y = client_y - box[1];
    const bool inside = x >= 0 && y >= 0 && x < box[2] && y < box[3];
    // Outside the canvas only a drag that began on it counts, as a window captures it.
    if (!inside && buttons_ == 0 && !press) return false;
    buttons_ = buttons;
    current_ = WebPointer(buttons_, x, y, box[2], box[3]);
    pointers_.push_back(current_);
    if (pointer_visible_) ShowPointer(PointerColumn(), PointerRow(), 1);
    Wake();
    return true;
  }

  // Where the arrow's hot spot is drawn: the picture's edge for a position beyond it.
  int PointerColumn() const { return std::clamp(current_.x2, 0, 2 * kScreenWidth - 1) / 2; }
  int PointerRow() const { return std::clamp(current_.y, 0, kScreenHeight - 1); }

  bool open_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> previous_;
  std::vector<std::uint32_t> rgba_;

  std::deque<KeyResult> keys_;
  std::deque<PointerState> pointers_;
  PointerState current_{};
  int buttons_ = 0;
  long touch_ = kNoTouch;  // the finger that is the button
  bool pointer_visible_ = false;
  InputWait wait_ = InputWait::kOther;
  InputWait told_ = InputWait::kOther;  // what the page was last told
};

}  // namespace

std::unique_ptr<Host> MakeWebHost() {
  return std::make_unique<WebHost>();
}

}  // namespace marl
