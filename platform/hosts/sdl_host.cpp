/*
 * Runs the screen, keyboard, pointer and sound through SDL, with the terminal as the source of
 * keys while video is not open. Pump and WaitForInput pass SDL events to Handle, which queues keys
 * and pointer states; TakeKey and TakePointer hand them out oldest first. Present converts a frame
 * and gives its changed rows to the presenter, which may hold them back until a refresh is due, so
 * TakeKey and WaitForInput offer it another chance to show them. OpenDisplay sets video_, which
 * chooses between window and terminal, and RestoreDisplay clears it.
 */
#include "platform/hosts/sdl_host.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/frame.h"
#include "platform/hosts/desktop_host.h"
#include "platform/keyboard.h"
#include "platform/run_command.h"
#include "platform/streams.h"

namespace marl {
namespace {

constexpr int kMaxScale = 4;
constexpr auto kFrameInterval = std::chrono::milliseconds(16);

// Scan codes run on without gaps along a letter row, so the code is the row's first plus the
// position: 'd' is at index 2 of the second row, giving 30 + 2 = 32.
std::uint8_t AltLetterScan(char letter) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kFirst[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    if (auto i = kRows[r].find(letter); i != std::string_view::npos)
      return static_cast<std::uint8_t>(kFirst[r] + i);
  return 0;
}

// A key without a character: its scan code, or 0 when it has none.
// clang-format off
std::uint8_t ScanOf(SDL_Keycode sym, bool ctrl) {
  // Relies on SDL numbering F1 to F10 consecutively, and the scan codes likewise; F11 and F12 have
  // codes of their own below.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<std::uint8_t>(kScanF1 + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_F11: return kScanF11;
    case SDLK_F12: return kScanF12;
    case SDLK_UP: return ctrl ? 0 : kScanUp;  // Ctrl-Up and Ctrl-Down have no code
    case SDLK_DOWN: return ctrl ? 0 : kScanDown;
    case SDLK_LEFT: return ctrl ? kScanCtrlLeft : kScanLeft;
    case SDLK_RIGHT: return ctrl ? kScanCtrlRight : kScanRight;
    case SDLK_HOME: return ctrl ? kScanCtrlHome : kScanHome;
    case SDLK_END: return ctrl ? kScanCtrlEnd : kScanEnd;
    case SDLK_PAGEUP: return ctrl ? kScanCtrlPgUp : kScanPgUp;
    case SDLK_PAGEDOWN: return ctrl ? kScanCtrlPgDn : kScanPgDn;
    case SDLK_INSERT: return kScanIns;
    case SDLK_DELETE: return kScanDel;
    default: return 0;
  }
}
// clang-format on

termios saved_termios;

}  // namespace

SdlHost::SdlHost() {
  // "0" asks for nearest-pixel scaling. SDL reads the hint when a texture is created, so it is set
  // before the presenter can make one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
}

SdlHost::~SdlHost() {
  // saved_termios holds real settings only once TerminalKey has set terminal_raw_; restoring
  // without that check would write zeros to the terminal.
  if (terminal_raw_) tcsetattr(0, TCSANOW, &saved_termios);
  if (audio_) SDL_CloseAudioDevice(audio_);
  // The presenter draws into the window and so goes before it, and SDL_Quit comes after everything
  // SDL made.
  presenter_.Close();
  window_.reset();
  SDL_Quit();
}

bool SdlHost::OpenDisplay() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "marledit: no display: %s\n", SDL_GetError());
    return false;
  }
  video_ = true;
  int scale = kMaxScale;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::clamp(std::min(usable.w / kScreenWidth, usable.h / kScreenHeight), 1, kMaxScale);
  window_.reset(SDL_CreateWindow("marledit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 kScreenWidth * scale, kScreenHeight * scale,
                                 SDL_WINDOW_RESIZABLE));
  if (!window_ || !presenter_.Open(window_.get())) return false;
  SDL_ShowCursor(SDL_DISABLE);
  Render();
  return true;
}

void SdlHost::Present(const Frame& frame) {
  if (!presenter_.IsOpen()) return;
  // Only the rows that differ are passed on, so each Update must be followed by SetPicture or
  // those changes would be missed.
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
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // From here on TakeKey and WaitForInput turn to the terminal.
  video_ = false;
}

void SdlHost::KeepTextScreen(std::string_view text) {
  if (isatty(1)) {
    WriteStdout(text);
    WriteStdout("\n");
  } else {
    // SDL needs a terminated string, which a string_view does not promise.
    const std::string message(text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "marledit", message.c_str(), nullptr);
  }
}

void SdlHost::AddPointer(int x, int y) {
  // Mouse coordinates in pixels of the 320x200 picture; the letterbox gives values outside
  // it, which the driver clamps.
  int px = 0;
  int py = 0;
  presenter_.ToPicture(x, y, px, py);
  // The horizontal position is kept doubled, so pixel 100 is stored as 200. It is stored
  // unclamped, while the drawn pointer is held inside the picture.
  current_ = {buttons_, 2 * px, py};
  pointers_.push_back(current_);
  presenter_.SetPointer(pointer_visible_, std::clamp(px, 0, 319), std::clamp(py, 0, 199));
}

void SdlHost::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  // A pair of two zeros stands for Ctrl-Break; it is tested first because ScanOf answers 0 for
  // these keys, which means no code.
  if ((sym == SDLK_PAUSE || sym == SDLK_CANCEL) && ctrl) return keys_.push_back({0, 0});
  if (const std::uint8_t scan = ScanOf(sym, ctrl)) return keys_.push_back({0, scan});
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (!alt) keys_.push_back({13, 0});
      return;
    case SDLK_ESCAPE:
      return keys_.push_back({27, 0});
    case SDLK_BACKSPACE:
      return keys_.push_back({8, 0});
    case SDLK_TAB:
      return keys_.push_back({9, 0});
    default:
      break;
  }
  if (sym >= SDLK_a && sym <= SDLK_z) {
    const char letter = static_cast<char>(sym);
    // Ctrl with a letter gives the control character: Ctrl-C is 'c' - 'a' + 1 = 3. A plain letter
    // queues nothing here, since it arrives as a text event with its case and layout applied.
    if (ctrl && !alt) return keys_.push_back({static_cast<std::uint8_t>(letter - 'a' + 1), 0});
    if (alt && !ctrl) return keys_.push_back({0, AltLetterScan(letter)});
  }
}

void SdlHost::HandleText(const char* text) {
  // Printable ASCII only; the rest has no code in this keyboard layer.
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 32 && c < 127) keys_.push_back({c, 0});
  }
}

void SdlHost::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      close_requested_ = true;
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      // HandleKey has already dealt with Ctrl and Alt combinations, so text that comes with them
      // would enter the key twice.
      if ((SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) == 0) HandleText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      AddPointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // One bit per button lets them be held together: left and right give 3. Another button
      // leaves the mask alone but still queues a pointer state.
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
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED)
        presenter_.Invalidate();
      break;
    default:
      break;
  }
}

void SdlHost::Pump() {
  if (!video_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

std::optional<KeyResult> SdlHost::TerminalKey() {
  if (!isatty(0)) {
    close_requested_ = true;  // nowhere to read a key from
    return std::nullopt;
  }
  if (!terminal_raw_) {
    tcgetattr(0, &saved_termios);
    termios raw = saved_termios;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at 0 a read returns at once when no byte waits, so TakeKey never blocks; the
    // waiting is done by poll in WaitForInput.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
    terminal_raw_ = true;
  }
  unsigned char c = 0;
  // Input translation is left on, so Enter arrives as a newline and is turned into 13, the code
  // the window gives.
  if (::read(0, &c, 1) == 1) return KeyResult{c == '\n' ? std::uint8_t{13} : c, 0};
  return std::nullopt;
}

std::optional<KeyResult> SdlHost::TakeKey() {
  if (!video_) return TerminalKey();
  Pump();
  presenter_.ShowIfDue();
  // A program that polls the keyboard again without reading the mouse (at the prompt, or
  // waiting for the last key) does not queue pointer states: the driver keeps the latest.
  if (++polls_without_pointer_ > 1 && !pointers_.empty()) pointers_.clear();
  if (keys_.empty()) return std::nullopt;
  const KeyResult key = keys_.front();
  keys_.pop_front();
  return key;
}

PointerState SdlHost::TakePointer() {
  // Starts the count again, so one TakeKey between two pointer reads keeps the queue and a second
  // one in a row empties it.
  polls_without_pointer_ = 0;
  Pump();
  if (!pointers_.empty()) {
    const PointerState state = pointers_.front();
    pointers_.pop_front();
    return state;
  }
  return current_;
}

void SdlHost::WaitForInput() {
  if (!video_) {
    pollfd fd{0, POLLIN, 0};
    if (isatty(0)) ::poll(&fd, 1, 100);
    return;
  }
  Pump();
  // Anything already queued must be served first; waiting now could sleep with a key in hand.
  if (!keys_.empty() || !pointers_.empty() || close_requested_) return;
  presenter_.ShowIfDue();
  // A held button repaints the same column every turn: once a frame is enough. A change
  // not yet shown waits for its display refresh.
  int timeout = buttons_ != 0 ? static_cast<int>(kFrameInterval.count()) : -1;
  // The shorter wait wins: with a button held and a change due in 5 ms, the timeout is 5 and not
  // 16. With neither, -1 waits for an event without limit.
  if (const int due = presenter_.MillisecondsUntilDue(); due >= 0)
    timeout = timeout < 0 ? due : std::min(timeout, due);
  SDL_Event event;
  if (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) Handle(event);
  Pump();
  presenter_.ShowIfDue();
}

void SdlHost::PointerVisible(bool visible) {
  pointer_visible_ = visible;
  // Halves the doubled position to get back to picture pixels, after clamping it to the doubled
  // width.
  presenter_.SetPointer(visible, std::clamp(current_.x2, 0, 639) / 2,
                        std::clamp(current_.y, 0, 199));
}

bool SdlHost::OpenAudio() {
  if (audio_) return true;
  // A failed opening is remembered, so later beeps return at once without trying the device again.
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
  // SDL opens a device paused, and queued samples would stay silent until this call.
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void SdlHost::Beep() {
  if (!OpenAudio()) return;
  // 800 Hz square wave for a quarter of a second, as the PC speaker gives it.
  constexpr int kRate = 22050;
  std::vector<std::int16_t> tone(kRate / 4);
  // The sign flips every half period, about 13.8 samples: i = 13 gives 20800 / 22050 = 0 and
  // -6000, i = 14 gives 22400 / 22050 = 1 and 6000.
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = ((i * 800 * 2 / kRate) % 2) ? 6000 : -6000;
  SDL_QueueAudio(audio_, tone.data(), static_cast<Uint32>(tone.size() * sizeof(std::int16_t)));
}

bool SdlHost::StdinRedirected() const {
  return IsRedirected(0);
}
bool SdlHost::StdoutRedirected() const {
  return IsRedirected(1);
}

std::optional<std::uint8_t> SdlHost::ReadStdinByte() {
  unsigned char c = 0;
  for (;;) {
    const ssize_t n = ::read(0, &c, 1);
    if (n == 1) return c;
    // A read interrupted by a signal is tried again; end of input and other errors both give no
    // byte.
    if (n == 0 || errno != EINTR) return std::nullopt;
  }
}

void SdlHost::WriteStdout(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  // Flushed at once, so the bytes don't linger in the stdio buffer.
  std::fflush(stdout);
}

void SdlHost::ShowFatalReport(std::string_view text, bool waits_for_key) {
  if (video_ && waits_for_key) {
    Render();
    return;  // the report shows in the window until the key
  }
  if (isatty(1)) return;  // the terminal has it
  std::string message;
  // Carriage returns and leading blank lines suit a text screen but not a message box.
  for (char c : text)
    if (c != '\r') message += c;
  while (!message.empty() && message.front() == '\n') message.erase(0, 1);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "marledit", message.c_str(), window_.get());
}

CommandResult SdlHost::RunProgram(const std::string& program, const std::string& tail) {
  return SpawnAndCapture(program, tail);
}

}  // namespace marl

namespace marl {

std::unique_ptr<Host> MakeDesktopHost() {
  return std::make_unique<SdlHost>();
}

}  // namespace marl
