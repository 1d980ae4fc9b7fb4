// The desktop host: one SDL2 window showing the page on view in whole-number steps (square
// pixels or the 4:3 look), the window's keyboard as BIOS keys, its pointer for the mouse
// driver, and a tone for beeps.
#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame.h"
#include "platform/host.h"
#include "platform/hosts/desktop/argb_frame.h"
#include "platform/hosts/desktop/child_process.h"
#include "platform/hosts/desktop/desktop_host.h"
#include "platform/hosts/desktop/desktop_options.h"
#include "platform/hosts/desktop/window_icon.h"
#include "platform/hosts/posix/end_signals.h"
#include "platform/hosts/posix/posix_streams.h"
#include "platform/hosts/posix/raw_terminal.h"
#include "platform/hosts/sdl/sdl_keys.h"
#include "platform/hosts/sdl/sdl_presenter.h"
#include "platform/hosts/sdl/sdl_signal_waker.h"
#include "platform/hosts/sdl/sdl_video.h"
#include "platform/hosts/sdl/x11_pointer.h"

namespace marl {

class SdlHost : public Host {
 public:
  explicit SdlHost(const DesktopOptions& options);
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;
  ~SdlHost() override;

  bool OpenDisplay() override;
  void Present(const Frame& frame) override;
  void RestoreDisplay() override;
  void KeepTextScreen(std::string_view text) override;
  void ReadInput() override;
  void WaitForInput() override;
  bool HasPointer() const override { return true; }
  void PointerVisible(bool visible) override;
  void Beep() override;
  void ShowStatus(std::string_view status) override { presenter_.SetTitle(WindowTitle(status)); }
  bool IsDesktopWindow() const override { return true; }
  bool ShiftHeld() const override { return (SDL_GetModState() & KMOD_SHIFT) != 0; }
  void PutClipboardText(std::string_view text) override {
    SDL_SetClipboardText(std::string(text).c_str());
  }
  std::optional<std::string> ClipboardText() override;
  std::string DropHint() const override { return std::string(kDropHint); }
  void AcceptDrops(bool accept) override;
  std::optional<std::string> TakeDrop() override;
  bool StdinRedirected() const override { return stdin_redirected_; }
  bool StdoutRedirected() const override { return stdout_redirected_; }
  bool StdinIsConsole() const override { return stdin_console_; }
  bool StartedFromDesktop() const override { return started_from_desktop_; }
  void WriteDiagnostic(std::string_view line) override;
  std::string FolderHint() const override { return StartHint(); }
  int EndSignal() const override;
  std::optional<std::uint8_t> ReadStdinByte() override;
  void WriteStdout(std::string_view bytes) override;
  void ShowFatalReport(std::string_view text, bool waits_for_key) override;
  CommandResult Spawn(const ProgramCall& call,
                      const std::function<void(std::string_view)>& output) override;

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };

  void Pump();
  // The window was closed, or a signal asked the program to end.
  bool Closed() const { return input_queue().CloseRequested() || EndSignal() != 0; }
  void FitFrame();
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  void AddPointer(int window_x, int window_y);
  void FollowPointer();
  void ToggleFullscreen();
  void SetIcon();
  void Render();
  bool OpenAudio();
  void ReadTerminal();

  DesktopOptions options_;
  bool stdin_redirected_ = false;
  bool stdin_console_ = false;
  bool stdout_redirected_ = false;
  bool started_from_desktop_ = false;
  bool video_ = false;
  std::unique_ptr<SdlSignalWaker> signal_waker_;
  bool display_failed_ = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  SdlPresenter presenter_;
  FrameConverter converter_;

  int buttons_ = 0;
  bool pointer_visible_ = false;
  bool accept_drops_ = false;
  // The default window, until the frame around it is known.
  bool fit_pending_ = false;
  int fit_scale_ = 0;
  SDL_Rect usable_{};
  std::optional<std::string> dropped_;  // the game's folder a drop named

  SDL_AudioDeviceID audio_ = 0;
  bool audio_failed_ = false;
  bool terminal_raw_ = false;
};

namespace {

constexpr int kIconSize = 64;
constexpr auto kFrameInterval = std::chrono::milliseconds(16);

constexpr auto kTerminalWaitLimit = std::chrono::milliseconds(100);

}  // namespace

SdlHost::SdlHost(const DesktopOptions& options) : options_(options) {
  HoldStandardStreams();
  CatchEndSignals();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  const StreamKind in = KindOf(0);
  const StreamKind out = KindOf(1);
  const StreamKind err = KindOf(2);
  stdin_redirected_ = in == StreamKind::kFile || in == StreamKind::kPipe;
  stdin_console_ = in == StreamKind::kTerminal;
  stdout_redirected_ = out != StreamKind::kTerminal;
  started_from_desktop_ =
      options_.desktop ||
      (in == StreamKind::kOther && out == StreamKind::kOther && err == StreamKind::kOther);
}

SdlHost::~SdlHost() {
  signal_waker_.reset();
  if (terminal_raw_) LeaveRawTerminal();
  if (audio_) SDL_CloseAudioDevice(audio_);
  presenter_.Close();
  window_.reset();
  SDL_Quit();
}

bool SdlHost::OpenDisplay() {
  if (display_failed_) return false;
  if (window_) return true;  // a run after a drop keeps the window of the one before
  display_failed_ = true;
  if (!StartVideo()) return false;
  video_ = true;
  signal_waker_ = std::make_unique<SdlSignalWaker>();
  // The window is whole pre-scale steps of the picture: the number asked for, or the
  // largest that fits the desktop's usable area.
  int scale = options_.scale;
  SDL_Rect usable{};
  const bool usable_known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (scale == 0) scale = usable_known ? LargestScale(usable.w, usable.h, options_.aspect) : 4;
  // One window for the whole run, shown once the way onto the screen is settled. It is
  // made for OpenGL from the start: SDL would otherwise replace it with one that is when
  // the accelerated renderer is tried.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const auto make_window = [&](Uint32 extra) {
    window_.reset(SDL_CreateWindow("marledit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   WindowWidth(scale), WindowHeight(scale, options_.aspect),
                                   flags | extra));
  };
  make_window(SDL_WINDOW_OPENGL);
  if (!window_) make_window(0);  // no OpenGL at all
  if (!window_ || !presenter_.Open(window_.get(), options_.aspect)) {
    std::fprintf(stderr, "marledit: no window: %s\n", SDL_GetError());
    return false;
  }
  display_failed_ = false;
  SDL_SetWindowMinimumSize(window_.get(), WindowWidth(1), WindowHeight(1, options_.aspect));
  AcceptDrops(false);  // until the missing-game report asks for them
  SetIcon();
  SDL_ShowCursor(SDL_DISABLE);
  SDL_ShowWindow(window_.get());
  // The frame the window manager puts around it is known once the window is on the screen:
  // the window of the default size then goes one step down if the two do not fit together.
  fit_pending_ = options_.scale == 0 && usable_known && !options_.fullscreen && scale > 1;
  fit_scale_ = scale;
  usable_ = usable;
  Render();
  return true;
}

void SdlHost::Present(const Frame& frame) {
  if (!presenter_.IsOpen()) return;
  const FrameConverter::Rows rows = converter_.Update(frame);
  presenter_.SetPicture(converter_.Pixels(), frame.width, frame.height, rows.first, rows.last);
  presenter_.ShowIfDue();
}

void SdlHost::Render() {
  presenter_.Show();
}

void SdlHost::RestoreDisplay() {
  presenter_.Close();
  window_.reset();
  signal_waker_.reset();
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  video_ = false;
}

void SdlHost::KeepTextScreen(std::string_view text) {
  WriteStdout(text);
  WriteStdout("\n");
}

void SdlHost::SetIcon() {
  std::vector<std::uint32_t> pixels = DrawIcon(kIconSize);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kIconSize, kIconSize, 32,
                                                         kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window_.get(), icon);
  SDL_FreeSurface(icon);
}

void SdlHost::ToggleFullscreen() {
  // Fullscreen at the desktop's resolution; the presenter letterboxes the picture and maps
  // the pointer onto it.
  const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  const bool over_window = SDL_GetMouseFocus() == window_.get();
  const std::optional<ServerPointer> before = PointerNow(window_.get());
  SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (over_window && before) {
    // SDL puts the pointer back at its old place in the window, which in the window's new
    // size is elsewhere on the screen. The pointer stays where the user left it, and the
    // motions of the two warps are no one's.
    SDL_WarpMouseGlobal(before->screen_x, before->screen_y);
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
  }
  presenter_.Invalidate();
  FollowPointer();
}

void SdlHost::FollowPointer() {
  // The window changed its size or place under a pointer that stayed: no motion says which
  // pixel of the picture is under it now. (One that comes into the window has its motion.)
  if (SDL_GetMouseFocus() != window_.get()) return;
  const std::optional<ServerPointer> now = PointerNow(window_.get());
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  if (!now || now->x < 0 || now->y < 0 || now->x >= width || now->y >= height) return;
  // As an event, so that the renderer maps it as it maps the window's own.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = SDL_GetWindowID(window_.get());
  motion.motion.x = now->x;
  motion.motion.y = now->y;
  SDL_PushEvent(&motion);
}

void SdlHost::AddPointer(int x, int y) {
  // Mouse coordinates in pixels of the 320x200 picture; the letterbox gives values outside
  // it, which the driver clamps.
  int px = 0;
  int py = 0;
  presenter_.ToPicture(x, y, px, py);
  input_queue().AddPointer({buttons_, 2 * px, py});
  presenter_.SetPointer(pointer_visible_, ClampedPointerColumn(2 * px), ClampedPointerRow(py));
}

void SdlHost::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  // The window's own keys: they never reach the program.
  if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt && !ctrl)) {
    if (key.repeat == 0) ToggleFullscreen();
    return;
  }
  if (const auto result = KeyOfPress(key.keysym)) input_queue().AddKey(*result);
}

void SdlHost::HandleText(const char* text) {
  for (const KeyResult key : KeysOfText(text)) input_queue().AddKey(key);
}

void SdlHost::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      input_queue().AddClose();
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      if ((SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) == 0) HandleText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      AddPointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int bit = 0;
      if (event.button.button == SDL_BUTTON_LEFT) bit = 1;
      if (event.button.button == SDL_BUTTON_RIGHT) bit = 2;
      if (event.button.button == SDL_BUTTON_MIDDLE) bit = 4;
      if (event.type == SDL_MOUSEBUTTONDOWN)
        buttons_ |= bit;
      else
        buttons_ &= ~bit;
      AddPointer(event.button.x, event.button.y);
      break;
    }
    case SDL_DROPFILE:
      if (event.drop.file) {
        if (accept_drops_) {
          if (const auto folder = GameFolder(event.drop.file)) dropped_ = folder->string();
        }
        SDL_free(event.drop.file);
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) input_queue().AddClose();
      if (event.window.event == SDL_WINDOWEVENT_LEAVE && buttons_ == 0) {
        PointerState away = input_queue().current();  // where it was last, for the arrow
        away.away = true;
        input_queue().AddPointer(away);
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED)
        presenter_.Invalidate();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_MOVED)
        FollowPointer();
      break;
    default:
      break;
  }
}

void SdlHost::Pump() {
  if (!video_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  if (fit_pending_) FitFrame();
}

void SdlHost::FitFrame() {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(window_.get(), &top, &left, &bottom, &right) != 0 ||
      top + left + bottom + right == 0)
    return;  // not known yet (or no frame at all)
  fit_pending_ = false;
  if (WindowWidth(fit_scale_) + left + right <= usable_.w &&
      WindowHeight(fit_scale_, options_.aspect) + top + bottom <= usable_.h)
    return;
  --fit_scale_;
  const int width = WindowWidth(fit_scale_);
  const int height = WindowHeight(fit_scale_, options_.aspect);
  SDL_SetWindowSize(window_.get(), width, height);
  SDL_SetWindowPosition(window_.get(), usable_.x + (usable_.w - width - left - right) / 2 + left,
                        usable_.y + (usable_.h - height - top - bottom) / 2 + top);
  presenter_.Invalidate();
}

// Without the window, keys come from the terminal.
void SdlHost::ReadTerminal() {
  if (!isatty(0)) {
    input_queue().AddClose();  // nowhere to read a key from
    return;
  }
  if (!terminal_raw_) terminal_raw_ = EnterRawTerminal();
  unsigned char c = 0;
  if (::read(0, &c, 1) == 1) input_queue().AddKey({c == '\n' ? std::uint8_t{13} : c, 0});
}

void SdlHost::ReadInput() {
  if (!video_) return ReadTerminal();
  Pump();
  presenter_.ShowIfDue();
}

void SdlHost::WaitForInput() {
  if (!video_) {
    pollfd fds[2] = {{0, POLLIN, 0}, {EndSignalFd(), POLLIN, 0}};
    if (isatty(0)) ::poll(fds, 2, static_cast<int>(kTerminalWaitLimit.count()));
    return;
  }
  Pump();
  if (input_queue().Pending() || Closed()) return;
  presenter_.ShowIfDue();
  if (const int due = presenter_.MillisecondsUntilDue(); due > 0) {
    // A change waits for its display refresh, and what comes meanwhile (a drag's every
    // motion) is read in one batch then, not each event as it comes.
    pollfd signal{EndSignalFd(), POLLIN, 0};
    while (::poll(&signal, 1, due) < 0 && errno == EINTR) {
    }
  } else {
    // A held button repaints the same column every turn: once a frame is enough.
    const int frame = static_cast<int>(kFrameInterval.count());
    const int timeout = buttons_ == 0 ? due : due < 0 ? frame : std::min(frame, due);
    SDL_Event event;  // an ending signal comes as an event too
    if (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) Handle(event);
  }
  Pump();
  presenter_.ShowIfDue();
}

void SdlHost::AcceptDrops(bool accept) {
  accept_drops_ = accept;
  if (!accept) dropped_.reset();
  // Only files: the window says it takes drops only while they are accepted.
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
  SDL_EventState(SDL_DROPBEGIN, SDL_DISABLE);
  SDL_EventState(SDL_DROPCOMPLETE, SDL_DISABLE);
  SDL_EventState(SDL_DROPFILE, accept ? SDL_ENABLE : SDL_DISABLE);
}

std::optional<std::string> SdlHost::ClipboardText() {
  if (!SDL_HasClipboardText()) return std::nullopt;
  const std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), &SDL_free);
  if (!text || !*text) return std::nullopt;
  return std::string(text.get());
}

std::optional<std::string> SdlHost::TakeDrop() {
  Pump();
  auto folder = std::move(dropped_);
  dropped_.reset();
  return folder;
}

int SdlHost::EndSignal() const {
  return marl::EndSignal();
}

void SdlHost::PointerVisible(bool visible) {
  pointer_visible_ = visible;
  const PointerState& at = input_queue().current();
  presenter_.SetPointer(visible, ClampedPointerColumn(at.x2), ClampedPointerRow(at.y));
}

bool SdlHost::OpenAudio() {
  if (audio_) return true;
  if (audio_failed_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audio_failed_ = true;
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!audio_) {
    audio_failed_ = true;
    return false;
  }
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void SdlHost::Beep() {
  if (!OpenAudio()) return;
  // 800 Hz square wave for a quarter of a second, as the PC speaker gives it.
  constexpr int kRate = 22050;
  std::vector<std::int16_t> tone(kRate / 4);
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = ((i * 800 * 2 / kRate) % 2) ? 6000 : -6000;
  SDL_QueueAudio(audio_, tone.data(), static_cast<Uint32>(tone.size() * sizeof(std::int16_t)));
}

std::optional<std::uint8_t> SdlHost::ReadStdinByte() {
  // Waits for the byte with the window live: it repaints, and a close or a signal ends the
  // wait as the end of the input does.
  for (;;) {
    Pump();
    Render();
    if (Closed()) return std::nullopt;
    pollfd fds[2] = {{0, POLLIN, 0}, {EndSignalFd(), POLLIN, 0}};
    const int timeout = video_ ? static_cast<int>(kFrameInterval.count()) : -1;
    if (::poll(fds, 2, timeout) <= 0 || fds[0].revents == 0) continue;
    unsigned char c = 0;
    const ssize_t n = ::read(0, &c, 1);
    if (n == 1) return c;
    if (n == 0 || errno != EINTR) return std::nullopt;
  }
}

void SdlHost::WriteDiagnostic(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void SdlHost::WriteStdout(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void SdlHost::ShowFatalReport(std::string_view, bool) {
  Render();  // what the program shows of the report is on the page on view
}

CommandResult SdlHost::Spawn(const ProgramCall& call,
                             const std::function<void(std::string_view)>& output) {
  // The window repaints and answers while the program runs; keys typed meanwhile wait.
  return RunChild(call, output, [this] {
    if (!video_) return CommandStop::kNone;
    Pump();
    presenter_.ShowIfDue();
    return WatchInput(input_queue(), Closed());
  });
}

}  // namespace marl

namespace marl {

std::unique_ptr<Host> MakeDesktopHost(const DesktopOptions& options) {
  return std::make_unique<SdlHost>(options);
}

}  // namespace marl
