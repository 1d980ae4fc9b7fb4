// The desktop host: one SDL2 window showing the page on view at an integer scale, the
// window's keyboard as BIOS keys, its pointer for the mouse driver, and a tone for beeps.
#pragma once

#include <SDL.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/hosts/argb_frame.h"
#include "platform/hosts/desktop_options.h"
#include "platform/hosts/sdl_presenter.h"

namespace marl {

// Puts a window, its keyboard and pointer, and an audio device behind the Host interface. Key
// presses and pointer states wait in two separate queues, so the queues alone do not tell whether
// a key came before a pointer state. A request to close is a flag beside them, not a queued entry,
// and several requests before ClearCloseRequest count as one. The host cannot be copied, since it
// owns its window alone.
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
  std::optional<KeyResult> TakeKey() override;
  void WaitForInput() override;
  bool CloseRequested() const override;
  void ClearCloseRequest() override { close_requested_ = false; }
  bool HasPointer() const override { return true; }
  PointerState TakePointer() override;
  // Looks only at the queue and asks SDL for nothing, so an event SDL still holds does not count
  // until it has been handled.
  bool PointerPending() const override { return !pointers_.empty(); }
  void PointerVisible(bool visible) override;
  void Beep() override;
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
  CommandResult Spawn(const std::string& program, const std::string& tail,
                      const std::function<void(std::string_view)>& output) override;

 private:
  class SignalWaker;
  struct WindowDeleter {
    // unique_ptr calls this only for a non-null pointer, so a host that never opened a window
    // destroys none.
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  };

  void Pump();
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  void AddPointer(int window_x, int window_y);
  void ToggleFullscreen();
  void SetIcon();
  void Render();
  bool OpenAudio();
  std::optional<KeyResult> TerminalKey();

  DesktopOptions options_;
  bool stdin_redirected_ = false;
  bool stdin_console_ = false;
  bool stdout_redirected_ = false;
  bool started_from_desktop_ = false;
  bool video_ = false;
  // SignalWaker is only declared in this header, so the constructor and destructor of SdlHost must
  // be defined where the class is complete.
  std::unique_ptr<SignalWaker> signal_waker_;
  bool display_failed_ = false;
  // Declared before presenter_, because members are destroyed in reverse order: the presenter goes
  // first, while the window still exists.
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  SdlPresenter presenter_;
  FrameConverter converter_;

  std::deque<KeyResult> keys_;
  std::deque<PointerState> pointers_;
  PointerState current_{};
  int buttons_ = 0;
  bool pointer_visible_ = false;
  bool close_requested_ = false;

  // SDL never gives 0 as the id of an opened device, so 0 can stand for none.
  SDL_AudioDeviceID audio_ = 0;
  bool audio_failed_ = false;
  bool terminal_raw_ = false;
};

}  // namespace marl
