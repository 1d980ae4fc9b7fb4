/*
 * Replaces Xlib's process-wide error handler with one that swallows a single case and chains the
 * rest.
 */
#include "platform/hosts/sdl/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace marl {
namespace {

XErrorHandler previous_handler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_handler ? previous_handler(display, error) : 0;
}

}  // namespace

void ForgiveEventsToGoneWindows() {
  // A second installation would save OnXError as its own predecessor and recurse.
  if (previous_handler) return;
  previous_handler = XSetErrorHandler(OnXError);
}

}  // namespace marl
