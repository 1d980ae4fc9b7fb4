// Keyboard services.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/key_code.h"
#include "platform/key_wait.h"
#include "platform/keys.h"

namespace marl {

// Decides whether a close of the window ends the program; false: the program goes on.
using CloseQuestion = bool (*)();
// Without a question (the start) a close ends the program at once. While the question runs,
// a second close ends it at once.
void SetCloseQuestion(CloseQuestion question);

// Never waits for a key: the empty string, one character, or the byte 0 and a scan code.
// With standard input redirected it reads one byte from it instead; the end of that input
// ends the program. A close of the window ends it too, unless the close question says no;
// the poll then gives nothing.
KeyCode PollKey();

// Polls until a key comes and gives it. What counts as a key is what PollKey gives: a
// character or a scan code, or a byte of redirected standard input; the end of that input,
// or a close the close question lets end the program, ends it. (WaitAnyKey, for the report,
// reads only the keyboard and asks nothing.)
KeyCode WaitForKey();

void Beep();

// A Shift key is held, as the keyboard's shift flags say.
bool ShiftKeyHeld();

// While one lives the program's waits for input are `wait`, told to the host; the wait
// before it comes back at its end.
class InputWaitScope {
 public:
  explicit InputWaitScope(InputWait wait);
  InputWaitScope(const InputWaitScope&) = delete;
  InputWaitScope& operator=(const InputWaitScope&) = delete;
  ~InputWaitScope();

 private:
  InputWait before_;
};

}  // namespace marl
