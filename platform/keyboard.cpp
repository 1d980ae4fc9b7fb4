#include "platform/keyboard.h"

#include "platform/current_host.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "platform/program_end.h"

namespace marl {
namespace {

CloseQuestion close_question = nullptr;
bool asking = false;  // the close question is on the screen
InputWait input_wait = InputWait::kOther;

void SetInputWait(InputWait wait) {
  if (wait == input_wait) return;
  input_wait = wait;
  CurrentHost().WaitingIn(wait);
}

// While the question shows, a further close is no answer: the question stays.
bool CloseEndsProgram() {
  if (close_question == nullptr) return true;
  if (asking) return false;
  asking = true;
  struct Asked {
    ~Asked() { asking = false; }
  } asked;
  return close_question();
}

}  // namespace

void SetCloseQuestion(CloseQuestion question) {
  close_question = question;
}

KeyCode PollKey() {
  Host& host = CurrentHost();
  FlushDisplay();
  if (CloseRequested()) {
    if (host.EndSignal() != 0) EndProgram();  // an ending signal is never asked about
    Input().ClearClose();
    if (CloseEndsProgram()) EndProgram();
    return {};
  }
  if (StdinRedirected()) {
    const auto byte = host.ReadStdinByte();
    if (!byte && CloseRequested()) return {};  // a read cut short: the next poll asks
    if (!byte) EndProgram();
    return KeyCode::Char(*byte);
  }
  KeyboardPolled();
  const auto key = ReadKey();
  if (!key) {
    host.WaitForInput();
    return {};
  }
  if (key->ch == kDroppedChar) return {};
  if (key->ch != 0) return KeyCode::Char(key->ch);
  return KeyCode::Scan(key->scan);
}

KeyCode WaitForKey() {
  for (;;)
    if (const KeyCode key = PollKey(); !key.empty()) return key;
}

bool ShiftKeyHeld() {
  return CurrentHost().ShiftHeld();
}

void Beep() {
  CurrentHost().Beep();
}

InputWaitScope::InputWaitScope(InputWait wait) : before_(input_wait) {
  SetInputWait(wait);
}

InputWaitScope::~InputWaitScope() {
  SetInputWait(before_);
}

}  // namespace marl
