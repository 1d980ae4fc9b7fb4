// The editor's start-up, event wait and main loop.
#pragma once

namespace marl {

// The whole editor, from loading the game file to the end; runs under RunProgram.
void EditorMain();

// Polls keyboard then mouse until there is an event; leaves it in EventCode and the last
// sample in Pointer. A sample without the left button ends the stroke it held. A copy the
// host asks to open ends the wait too, with EventCode empty, for DispatchEvent to open.
void WaitEvent();

// Acts on EventCode: Esc quits, the left button edits or scrolls, F1 shows the help, F2 saves,
// F3 loads, Ctrl+Z undoes a step and Ctrl+Y redoes it; a copy the host asked for opens as one
// step, as F3's load is.
void DispatchEvent();

}  // namespace marl
