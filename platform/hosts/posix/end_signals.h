// SIGTERM, SIGINT and SIGHUP as a request to end: the handlers note the signal and make a
// descriptor readable, so that any wait of the host can watch for it.
#pragma once

namespace marl {

// Installs the handlers; later calls do nothing.
void CatchEndSignals();
// The first of the signals that came, 0 while none did.
int EndSignal();
// Readable once a signal came (never drained); -1 before CatchEndSignals.
int EndSignalFd();

}  // namespace marl
