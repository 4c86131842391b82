/*
 * Starts, fades and stops numbered music, sending each request to the stream player or to a
 * platform handle as StreamMusicMode says. PlayMusic records the number asked for and the number
 * playing in SystemFlags, then stops the old music before starting the new. A platform fade is a
 * countdown in musicFadeLeft: FadeOutMusic sets it, StepMusicFade lowers it each tick, and its end
 * goes back through PlayMusic(0). Stream fades are handed over to the stream player.
 */
#include "sound/music.h"

#include <string>

#include "archive/file.h"
#include "platform/audio/sound.h"
#include "platform/files/files.h"
#include "sound/channel.h"
#include "sound/music_stream.h"
#include "sound/volume.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/sound/sound_state.h"

namespace orvo {

namespace {

constexpr int32_t kFadeWhole = 3000;

// Loop-back point in milliseconds; numbers past the configuration's table
// loop from the start.
int LoopPointMs(int n) {
  // The table starts at music 1, so n = 1 reads index 0.
  if (n < 1 || n > static_cast<int>(Config.musicLoopMs.size())) return 0;
  return Config.musicLoopMs[static_cast<size_t>(n - 1)];
}

// A few milliseconds down to silence, then released: a change of music is
// no click.
void StopPlatformMusic() {
  // Without a handle or at level 0 the ramp is skipped and nothing blocks. Clearing musicFadeLeft
  // below also cancels a fade in progress, so it cannot act on the next music.
  const int level = SoundState.music >= 0 ? SoundState.musicLevel : 0;
  for (int k = kMusicRampMs - 1; level > 0 && k >= 0; --k) {
    SetChannelVolume(SoundState.music, level * k / kMusicRampMs);
    platform::SoundWaitMs(1);
  }
  ReleaseChannel(&SoundState.music);
  SoundState.musicFadeLeft = 0;
  SoundState.musicLevel = 0;
}

void StartStreamMusic(int n) {
  // Music 7 is looked up as "M07"; a number without an entry starts nothing and is not reported.
  const std::string name = "M" + TwoDigits(n);
  const Catalog& c = Archives.streamedMusic;
  const int e = c.Find(name);
  if (e < 0) return;
  const size_t i = static_cast<size_t>(e);
  OpenMusicStream(c.path, c.offsets[i], c.lengths[i], name);
}

void StartPlatformMusic(int n) {
  const Catalog& c = Archives.extractedMusic;
  const int e = c.Find("BGM" + TwoDigits(n));
  if (e < 0) return;
  const size_t i = static_cast<size_t>(e);
  std::vector<uint8_t> bytes;
  if (!platform::ReadFileRange(c.path, c.offsets[i], c.lengths[i], &bytes)) return;
  const int handle = platform::LoadSoundMemory(bytes, 1.0);
  if (handle < 0) return;
  SoundState.music = handle;
  // Milliseconds become a sample position: 1500 ms at 44100 Hz is 66150. The product is taken in
  // 64 bits because a point a minute in would already overflow 32 bits at that rate.
  platform::SetSoundLoopPoint(handle,
                              int64_t{LoopPointMs(n)} * platform::SoundRateHz(handle) / 1000);
  SetChannelVolume(handle, ScaleVolume(VolumeOf(ChannelKind::Music)), &SoundState.musicLevel);
  const bool once = SystemFlags[S::musicOnce] != 0;
  (void)platform::PlaySound(handle, once ? platform::SoundPlay::Once : platform::SoundPlay::Loop);
  SoundState.musicFadeLeft = 0;
}

}  // namespace

bool StreamMusicMode() { return Archives.streamedMusicInUse; }

void PlayMusic(int n) {
  if (n < 0) return;
  // Recorded before the device test, so the request is kept even when nothing can play.
  SystemFlags[S::musicRequested] = n;
  if (SoundState.deviceReady == 0) return;
  int32_t& playing = SystemFlags[S::musicPlaying];
  // Must come before the same-number test: FadeOutMusic has already set playing to 0, and the
  // PlayMusic(0) that ends the fade would otherwise return without releasing the handle.
  if (n == 0) {
    StopMusicStreamRamped();
    StopPlatformMusic();
    playing = 0;
    return;
  }
  if (n == playing) return;
  if (StreamMusicMode()) {
    StopMusicStreamRamped();
    playing = n;
    if (!Muted(MuteRule::StreamMusic)) StartStreamMusic(n);
    return;
  }
  StopPlatformMusic();
  // Set even when music is muted or its entry is missing, so asking for the same number again does
  // nothing until playing changes.
  playing = n;
  if (!Muted(MuteRule::PlatformMusic)) StartPlatformMusic(n);
}

void FadeOutMusic(int step) {
  SystemFlags[S::musicPlaying] = 0;
  if (StreamMusicMode()) {
    StartMusicStreamFade(step);
    return;
  }
  if (SoundState.music >= 0 && step > 0) {
    SoundState.musicFadeLeft = kFadeWhole;
    SoundState.musicFadeStep = step;
  }
}

bool StepMusicFade() {
  if (SoundState.musicFadeLeft <= 0) return false;
  // A step of 100 empties the 3000 in 30 ticks; after the first, the volume is 2900 / 3000 of the
  // music volume.
  SoundState.musicFadeLeft -= SoundState.musicFadeStep;
  if (SoundState.musicFadeLeft > 0) {
    const int volume = Muted(MuteRule::PlatformMusic)
                           ? 0
                           : VolumeOf(ChannelKind::Music) * SoundState.musicFadeLeft / kFadeWhole;
    SetChannelVolume(SoundState.music, ScaleVolume(volume), &SoundState.musicLevel);
    return true;
  }
  SoundState.musicFadeLeft = 0;
  PlayMusic(0);
  return false;
}

void ApplyMusicVolume() {
  if (StreamMusicMode()) {
    ApplyMusicStreamVolume();
    return;
  }
  // Muted music goes on silently (a stream pauses), so that it is heard
  // again where it has got to.
  if (SoundState.music >= 0)
    SetChannelVolume(SoundState.music,
                     Muted(MuteRule::PlatformMusic) ? 0 : ScaleVolume(VolumeOf(ChannelKind::Music)),
                     &SoundState.musicLevel);
}

}  // namespace orvo
