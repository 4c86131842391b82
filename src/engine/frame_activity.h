#pragma once
// When the composed frame can change. A window that shows a still screen
// (a click wait with nothing moving) neither composes nor presents it again
// and sleeps until input or a timer is due; the records of the engine say
// when that holds, and two equal compositions in a row confirm it before
// the loop stops composing. Headless runs compose every pass.
#include <cstdint>

namespace orvo {

struct FrameActivity {
  // Something types, moves, fades, runs or is timed on the screen: the
  // frame is composed every pass.
  bool frameMayChange = true;
  // Timers, fades, waited sounds or auto mode that the tick follows: the
  // tick runs every pass even while the frame stays.
  bool needsTicks = true;
};
FrameActivity CurrentFrameActivity();

namespace FrameUpdate {
inline constexpr int Kept = 0;         // the frame shown is still right
inline constexpr int Composed = 1;     // composed again
inline constexpr int IconStepped = 2;  // the click-wait icon's next frame put over it
}  // namespace FrameUpdate

// After the tick's work of a pass: composes the frame unless the screen is
// still and no input came; on a still screen the click-wait icon steps as a
// composition would step it, and its new frame is put over the screen from
// what earlier compositions drew there. Returns a FrameUpdate.
int UpdateFrameWhenChanged();

// On the still screen, the clock time at which the click-wait icon shows its
// next frame; -1 when it does not step.
int64_t StillIconDueMs();

// Forgets the still screen: the next pass composes.
void ResetStillFrame();

}  // namespace orvo
