// How the SDL host reaches the display: only through the drivers of the displays the
// environment names (no offscreen or console fallback, which show nothing on a desktop), with
// a server that is there but busy given a moment to answer.
#pragma once

namespace marl {

// Starts SDL's video and events; false, with the reason on standard error, where no display
// that shows a window can be reached.
bool StartVideo();

}  // namespace marl
