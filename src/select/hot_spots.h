#pragma once
// The hot-spot table both selection screens share: the choice buttons of a
// SELECT, or the rectangles of a click map. Hover, the click that takes a
// branch (or the block's CANCEL branch) and the decision blink work on it
// alike; each screen draws and closes itself.
#include <array>
#include <cstdint>

namespace orvo {

inline constexpr int kMaxHotSpots = 30;

struct HotSpot {
  // Game-screen pixels, [left, right) x [top, bottom).
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Top-left of the spot's region in a click map's highlight picture.
  int32_t sourceX = 0, sourceY = 0;
  // The visible branch the spot takes (index into the block's branch list),
  // -1 for a spot of a hidden branch (shown, never hovered nor clicked).
  int32_t branch = -1;
};

struct HotSpotsRecord {
  int32_t count = 0;
  std::array<HotSpot, kMaxHotSpots> spots{};
  int32_t hovered = 0;            // 1-based spot under the pointer, 0 none
  int32_t chosen = 0;             // 1-based spot clicked, for the blink and the lit spot
  int32_t decisionCountdown = 0;  // frames of the blink left, 0 = not deciding
};
extern HotSpotsRecord HotSpots;

// The pointer (InputState) over the spots: hovered is the first spot that
// holds it, or 0; system sound 4 plays when it moves onto another spot.
// Nothing changes while a decision runs.
void HoverHotSpot();

// A click in a selection screen (bit 0 left, bit 1 right). A left click on a
// hovered spot puts its branch's body into slot 0's pc and plays system
// sound 3; a right click takes the CANCEL branch when the block has one.
// `close` ends the screen (the game mode then goes back to Script), at once
// or when the blink the S choiceBlink setting asks for has run.
void ClickHotSpot(int buttons, void (*close)());

// One frame of the decision blink; true when it ended this frame (the
// screen was closed through `close`).
bool StepDecision(void (*close)());
// True while the blink hides the chosen spot this frame.
bool BlinkHidesChosen();

// With G pointerToChoices set, the pointer moves just inside the first
// spot's top-left corner.
void PointAtFirstSpot();

// Slot 0's pc at the end of the open branch block (its closing `}`), for a
// screen that cannot be shown; false outside a block.
bool LeaveBranchBlock();

// Spots, hover, choice and blink back to none.
void ClearHotSpots();

}  // namespace orvo
