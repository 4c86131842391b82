/*
 * Holds the shared sound record; resetting it restores defaults without releasing handles.
 */
#include "sound/state/sound_state.h"

namespace orvo {

SoundStateRecord SoundState;

void ResetSoundRecords() { SoundState = {}; }

}  // namespace orvo
