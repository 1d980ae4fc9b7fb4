// The help screen: what the mouse and the keys do, over the picture until a key or a click.
#pragma once

namespace marl {

inline constexpr int kHelpTitleRow = 2;
inline constexpr int kHelpFirstRow = 4;
inline constexpr int kHelpFooterRow = 24;

// Shows the help on the page on view, waits for a key or a click (taken, and nothing else
// done with it) and puts the picture and the text cursor back as they were.
void ShowHelp();

}  // namespace marl
