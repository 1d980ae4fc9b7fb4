// What an X server's complaint about a window that is already gone does to the program.
#pragma once

namespace marl {

// SDL wakes its own wait by sending an event to the window over a second connection; the
// server may read that only after the window is destroyed on the first, and Xlib's default
// answer to the BadWindow that follows is to end the program. This keeps that one error
// harmless and hands every other error to the handler that was there before. Called before
// SDL's X11 driver starts, so that the driver keeps it when it ends.
void ForgiveEventsToGoneWindows();

}  // namespace marl
