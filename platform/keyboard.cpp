#include "platform/keyboard.h"

#include "platform/current_host.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "platform/program_end.h"

namespace marl {
namespace {

CloseQuestion close_question = nullptr;
InputWait input_wait = InputWait::kOther;

void SetInputWait(InputWait wait) {
  if (wait == input_wait) return;
  input_wait = wait;
  CurrentHost().WaitingIn(wait);
}

bool CloseEndsProgram() {
  const CloseQuestion question = close_question;
  if (question == nullptr) return true;
  close_question = nullptr;
  const bool ends = question();
  close_question = question;
  return ends;
}

}  // namespace

void SetCloseQuestion(CloseQuestion question) {
  close_question = question;
}

KeyCode PollKey() {
  Host& host = CurrentHost();
  FlushDisplay();
  if (host.CloseRequested()) {
    if (host.EndSignal() != 0) EndProgram();  // an ending signal is never asked about
    host.ClearCloseRequest();
    if (CloseEndsProgram()) EndProgram();
    return {};
  }
  if (StdinRedirected()) {
    const auto byte = host.ReadStdinByte();
    if (!byte && host.CloseRequested()) return {};  // a read cut short: the next poll asks
    if (!byte) EndProgram();
    return KeyCode::Char(*byte);
  }
  KeyboardPolled();
  const auto key = host.TakeKey();
  if (!key) {
    host.WaitForInput();
    return {};
  }
  if (key->ch == 0xFD) return {};
  if (key->ch != 0) return KeyCode::Char(key->ch);
  return KeyCode::Scan(key->scan);
}

KeyCode WaitForKey() {
  for (;;)
    if (const KeyCode key = PollKey(); !key.empty()) return key;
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
