// The keys' tools: the range of columns and what works on it (fill, ramp, smooth, copy,
// mirror, raise and lower), paste at the pointer and the reference terrain. Each change of
// the terrain is one step of the history.
#pragma once

#include "platform/key_code.h"

namespace marl {

// Does what `key` asks of the tools; false when it is none of their keys.
bool UseTool(KeyCode key);

}  // namespace marl
