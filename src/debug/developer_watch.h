#pragma once
// The developer aids on screen: the watched sprite's blink, the panel of
// the watch slots and the debug mode, and the log lists' panel images. The
// release configuration keeps none of them: the blink never hides a sprite,
// the watch panel is never drawn and no panel is made.
#include <string>
#include <vector>

namespace orvo {

// Whether the frame leaves line-up slot `slot` out: the watch picks it out
// (its value is slot + 3), bit 1 of the developer output switches is clear
// and the frame counter AND 24 is 0, so that it blinks.
bool BlinkHidesSlot(int slot);
// F1 while the variable display is on: the watch picks the next line-up
// slot, after the last none.
void WatchNextSprite();

// The watch panel's lines: "DBG_MODE n" while the mode is non-zero, then
// one "W<slot> <variable> = <value>" a watched variable; empty unless the
// display is on (WATCH ON) or the mode is set.
std::vector<std::string> WatchPanelLines();
// Drawn over the frame's top-left corner in the developer configuration.
void DrawWatchPanel();

// The panel of a log kind (0..4) drawn afresh when its list changed: its
// colour at half alpha, the lines shown 16 pixels apart in white, a scroll
// bar at the right when the list is longer than the panel. The soft image,
// or -1 (kind 0 has no panel; the release configuration has none).
int LogPanelImage(int kind);
// Every panel released (tests, shutdown).
void ReleaseLogPanels();

}  // namespace orvo
