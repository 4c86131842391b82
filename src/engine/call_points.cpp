/*
 * Defines the call points of the calls namespace: one forwards to frame composition, one exposes a
 * stored countdown, and the others do nothing or answer false.
 */
#include "engine/call_points.h"

#include "graphics/makescr.h"

namespace orvo::calls {

static int32_t autoCountdown = 0;

void UpdateSound() {}
void RefreshQuickButtonHover() {}
void BacklogScreenStep() {}
void ConfigScreenStep() {}
void RunScheduledCommands() {}
void AdvanceManpu() {}
void GalleryScrollStep() {}
void StaffRollStep() {}

// The orvo:: qualifier is needed, since the bare name would call this function again without end.
void ComposeFrame() { orvo::ComposeFrame(); }

bool SkipModeOn() { return false; }
bool AutoModeOn() { return false; }
bool MessageTyping() { return false; }
// Returns a reference, so callers change the stored countdown itself.
int32_t& AutoCountdown() { return autoCountdown; }
void CloseMessagePage() {}

bool VoicePlaying() { return false; }
bool WaitedSoundPlaying() { return false; }

bool DebuggerHoldsScript() { return false; }
bool DebuggerBreakRequested() { return false; }
void MarkScriptHeld() {}

}  // namespace orvo::calls
