#pragma once
// The sound module's start, stop and tick, and the operations that act on
// every channel at once. The channels themselves: music.h, voice.h,
// effects.h, loops.h.
//
// Sound needs the sound device opened at start-up; without one (no audio
// hardware, or OpenAL failing) the game runs silent: music never starts,
// the tick only keeps the playing flags, and effects and voices still take
// their time on the backend's clock.
namespace orvo {

// Start-up: every channel empty, no music (S808 = 0), the voice filters'
// defaults taken from the configuration file unless the system settings
// script gave them, and the sound device opened. False when it could not be
// opened (the game goes on silent).
[[nodiscard]] bool StartSound();
// Exit: every handle and the stream released.
void ShutdownSound();
// The start-up reset of the sound library: its handles released, then the
// script library's reset (which resets the sound records) and its own.
void ResetSoundAtStartup();

// Gives every live handle its current volume (the tick does, and the
// configuration screen after a change).
void ApplyVolumes();
// Once per main-loop pass, first in the game tick: focus, the platform music
// fade, background voice ducking, loop envelopes, volumes, the pool, the
// music stream; the playing flags of SoundState last.
void SoundTick();

// The gallery's music mode and the configuration reset: the stream paused
// and every loop stopped; then the music and channel 0's loop again.
void PauseMusicAndLoops();
void ResumeMusicAndLoops();
// After the configuration screen changed switches: what a mute stops, and
// what an unmute starts again.
void ApplyMuteChanges();
// The common reset: the voice, the effects and the music stopped, every loop
// stopped, the volumes applied again.
void StopAllSound();

}  // namespace orvo
