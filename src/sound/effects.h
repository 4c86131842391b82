#pragma once
// One-shot sounds: the effect channel (the second sound the script can wait
// for), the ring of four system sounds, and the pool of eight one-shots.
// Effects are found in the effect archives (channel.h, FindEffect); a name
// a voice filter mutes is refused like a muted channel.
#include <string_view>

namespace orvo {

// Cuts the effect playing and plays NAME once; "" only cuts it. Missing:
// reported "SE: NAME がない", the channel stays empty.
void PlayEffect(std::string_view name);
// Volume 0, 1 ms, then stopped and deleted.
void StopEffect();
// The short fade (about 33 ms), then deleted.
void FadeOutEffect();
bool IsEffectPlaying();

// "SSEnn" on the next slot of the ring; a fifth sound cuts the oldest. A
// missing one is not reported.
void PlaySystemSound(int n);

// The system sounds the screens play; nothing restricts n to these.
namespace SystemSound {
enum : int {
  Operate = 1,       // an operation on the configuration screen
  Back = 2,          // the configuration's filter page left; the dialogs
  Decide = 3,        // a choice decided, the configuration closed
  Hover = 4,         // the pointer moved onto another item
  ScreenOpens = 5,   // a system screen opens
  ScreenCloses = 6,  // the save/load, backlog or gallery screen closes
  ButtonAction = 9,  // a button of the message window acts
};
}

// A one-shot in the pool, found as a voice first, then as an effect; "OFF"
// stops the whole pool. With all eight slots busy slot 0 is replaced.
void PlayPooled(std::string_view name);
// Frees the pool slots whose sound has ended (the sound tick).
void FreeFinishedPoolSounds();
void StopPool();
void StopSystemSounds();

}  // namespace orvo
