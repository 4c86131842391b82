#pragma once
// What the sound module keeps that others read directly: the tick's
// wait-until states, auto mode waiting for the voice, the layers. The sound
// tick keeps the flags current; until a channel plays they stay 0.
#include <cstdint>

namespace orvo {

struct SoundStateRecord {
  int32_t voicePlaying = 0;        // the voice channel is playing
  int32_t waitedSoundPlaying = 0;  // the second waited sound (the effect channel) is playing
};

extern SoundStateRecord SoundState;

void ResetSoundRecords();

}  // namespace orvo
