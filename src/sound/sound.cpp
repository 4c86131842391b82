/*
 * Drives the sound channels together: opening and releasing them, stepping them once a tick, and
 * stopping or restarting them when mutes change. StartSound sets deviceReady, and RunTick does
 * nothing until that is set. The channels share their handles and last levels through SoundState,
 * while volumes and switches are read afresh from the G variables, so a changed setting is heard
 * at the next ApplyVolumes. SoundTick finishes pending loads, steps the channels, then refreshes
 * the playing flags that other modules read.
 */
#include "sound/sound.h"

#include <string>

#include "platform/audio/sound.h"
#include "script/lifecycle.h"
#include "script/variables.h"
#include "sound/channel.h"
#include "sound/effects.h"
#include "sound/loops.h"
#include "sound/music.h"
#include "sound/music_stream.h"
#include "sound/voice.h"
#include "sound/volume.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/sound/sound_state.h"

namespace orvo {

namespace {

int32_t& Setting(int n) { return Variables.g[static_cast<size_t>(n)]; }

void ReleaseEverything() {
  StopMusicStream();
  ReleaseChannel(&SoundState.music);
  ReleaseChannel(&SoundState.voice);
  ReleaseChannel(&SoundState.effect);
  for (int& h : SoundState.loop) ReleaseChannel(&h);
  for (int& h : SoundState.backgroundVoice) ReleaseChannel(&h);
  StopSystemSounds();
  StopPool();
}

// Example: a loop volume of 200 with ducking 3 gives 200 * 7 / 10 = 140 while the voice plays. A
// master of 128 makes that 70, and an envelope at half of kEnvelopeFull leaves 35. The product is
// taken in 64 bits so that it cannot overflow.
int LoopVolume(size_t ch, bool voicePlaying) {
  int v = VolumeOf(ChannelKind::Loop);
  const int ducking = SystemFlags[S::loopDucking];
  if (ducking != 0 && voicePlaying) v = v * (10 - ducking) / 10;
  return static_cast<int>(int64_t{ScaleVolume(v)} * SoundState.loopEnvelope[ch] / kEnvelopeFull);
}

// Focus: sound follows the window unless G57 keeps it on. Coming back, the
// master volume rises one step a millisecond.
void FollowWindowFocus() {
  if (Setting(G::soundWhileInactive) != 0) {
    SoundState.soundActive = 1;
    return;
  }
  const int32_t active = InputState.windowActive != 0 ? 1 : 0;
  if (active == SoundState.soundActive) return;
  // Set before the ramp below, because ScaleVolume returns 0 while soundActive is 0 and the rise
  // would be inaudible.
  SoundState.soundActive = active;
  if (active == 0) {
    ApplyVolumes();
    return;
  }
  int32_t& master = Setting(VolumeVariable(ChannelKind::Master));
  // A copy, since master refers to the G variable that the loop overwrites. A master of 200 steps
  // through 0 to 199 and holds up the tick for about 200 ms. The player's own value is put back
  // afterwards.
  const int32_t full = master;
  for (int32_t i = 0; i < full; ++i) {
    master = i;
    platform::SoundWaitMs(1);
    ApplyVolumes();
  }
  master = full;
}

// The background voices are silent while the voice plays and come back
// after, each with its own factor (B like A: a voice that started B silent
// must not keep it so).
void DuckBackgroundVoices() {
  // voiceOccupied stays set after a voice has ended by itself, and that is how this gets to raise
  // the background voices again.
  if (SoundState.voiceOccupied == 0) return;
  const bool voicePlaying = IsVoicePlaying();
  for (size_t i = 0; i < kBackgroundVoices; ++i) {
    const int handle = SoundState.backgroundVoice[i];
    if (handle < 0) continue;
    SetChannelVolume(handle, voicePlaying ? 0 : BackgroundVoiceVolume(i),
                     &SoundState.backgroundVoiceLevel[i]);
  }
}

void RunTick() {
  if (SoundState.deviceReady == 0) return;
  FollowWindowFocus();
  // A true result ends the tick here, so volumes, envelopes and stream refills wait for a later
  // tick.
  if (StepMusicFade()) return;
  DuckBackgroundVoices();
  StepLoopEnvelopes();
  ApplyVolumes();
  FreeFinishedPoolSounds();
  ServiceMusicStream();
}

void RefreshPlayingFlags() {
  SoundState.voicePlaying = IsVoicePlaying() ? 1 : 0;
  SoundState.waitedSoundPlaying = IsEffectPlaying() ? 1 : 0;
}

// The loops stopped with the name to resume them from kept.
void StopLoopsKeepingName() {
  // A copy, not a reference: it has to survive whatever StopLoop does to the name.
  const std::string keep = SoundState.currentLoopName;
  StopLoop(kAllLoops);
  SoundState.currentLoopName = keep;
}

void ResumeLoop() {
  if (!SoundState.currentLoopName.empty()) PlayLoop(SoundState.currentLoopName, 0);
}

// Tests the kind's own slot, without the master slot that SlotBitsMute adds. Meaningful in slot
// volume mode, where VolumeVariable yields a slot variable. The shift binds before the &, so bit
// number slot is what gets tested.
bool SlotBit(int kind) {
  const int slot = G::SlotOfVolume(VolumeVariable(kind));
  return (static_cast<uint32_t>(Setting(G::slotMuteMask)) >> slot & 1) != 0;
}

void ApplySlotMuteChanges() {
  // The master slot overrides the others: nothing is resumed while it is muted.
  if (SlotBit(ChannelKind::Master)) {
    PauseMusicStream();
    StopLoopsKeepingName();
    PlayBackgroundVoice("");
    return;
  }
  if (SlotBit(ChannelKind::Music)) {
    PauseMusicStream();
  } else if (!MusicStreamSourceExists()) {
    int32_t& playing = SystemFlags[S::musicPlaying];
    if (playing != 0) {
      // Saved first, because musicPlaying is zeroed before the call and PlayMusic must find no
      // music marked as playing.
      const int n = playing;
      playing = 0;
      PlayMusic(n);  // platform music starts again from the top
    }
  } else {
    ResumeMusicStream();
  }
  if (SlotBit(ChannelKind::Loop))
    StopLoopsKeepingName();
  else
    ResumeLoop();
  if (SlotBit(ChannelKind::BackgroundVoice))
    PlayBackgroundVoice("");
  else if (!SoundState.backgroundVoiceName.empty())
    PlayBackgroundVoice(SoundState.backgroundVoiceName);
  if (SlotBit(ChannelKind::Voice)) StopVoiceFaded();
  if (SlotBit(ChannelKind::Effect)) FadeOutEffect();
}

void ApplyFixedMuteChanges() {
  if (Setting(G::allSoundOff) != 0) {
    PauseMusicStream();
    StopLoopsKeepingName();
    return;
  }
  if (Setting(G::musicOff) != 0)
    PauseMusicStream();
  else if (MusicStreamSourceExists())
    ResumeMusicStream();
  if (Setting(LoopSwitch()) != 0)
    StopLoopsKeepingName();
  else
    ResumeLoop();
}

}  // namespace

bool StartSound() {
  ReleaseEverything();
  SoundState.systemNext = 0;
  for (std::string& name : SoundState.loopNames) name.clear();
  SystemFlags[S::musicPlaying] = 0;
  // Runs before voices are loaded, and leaves defaults given by the system settings script alone.
  if (SoundSettings.filtersFromSystemScript == 0) {
    for (size_t i = 0; i < kVoiceFilterCount; ++i)
      SoundSettings.filters[i].defaultVolume = Config.voiceFilterDefaults[i];
  }
  SoundState.deviceReady = platform::OpenSoundDevice() ? 1 : 0;
  return SoundState.deviceReady != 0;
}

void ShutdownSound() {
  ReleaseEverything();
  SoundState.deviceReady = 0;
  RefreshPlayingFlags();
}

void ResetSoundAtStartup() {
  // Handles go first: the resets overwrite the records that hold them, and a handle lost that way
  // could no longer be released.
  ReleaseEverything();
  ResetScriptAtStartup();
  MusicStream = {};
}

void ApplyVolumes() {
  ApplyMusicVolume();
  if (SoundState.voice >= 0)
    SetChannelVolume(SoundState.voice,
                     ScaleVolume(WithFactor(VolumeOf(ChannelKind::Voice), SoundState.voiceFactor)),
                     &SoundState.voiceLevel);
  if (SoundState.effect >= 0)
    SetChannelVolume(SoundState.effect, ScaleVolume(VolumeOf(ChannelKind::Effect)),
                     &SoundState.effectLevel);
  // With the voice channel empty, DuckBackgroundVoices returns early, so background voices follow
  // volume changes from here.
  if (SoundState.voiceOccupied == 0) RestoreBackgroundVoices();
  const bool voicePlaying = IsVoicePlaying();
  for (size_t ch = 0; ch < kLoopChannels; ++ch)
    if (SoundState.loop[ch] >= 0)
      SetChannelVolume(SoundState.loop[ch], LoopVolume(ch, voicePlaying),
                       &SoundState.loopLevel[ch]);
}

void SoundTick() {
  platform::FinishSoundLoads();
  ReportLateSoundFailures();
  RunTick();
  // Outside RunTick, so the flags stay current even without a device or when the tick ended early.
  RefreshPlayingFlags();
}

void PauseMusicAndLoops() {
  // Without a stream source the loops are left playing too.
  if (!MusicStreamSourceExists()) return;
  PauseMusicStream();
  StopLoop(kAllLoops);
}

void ResumeMusicAndLoops() {
  if (!MusicStreamSourceExists())
    PlayMusic(SystemFlags[S::musicRequested]);
  else if (MusicStream.playState == MusicPlayState::Paused)
    ResumeMusicStream();
  ResumeLoop();
}

void ApplyMuteChanges() {
  if (SlotVolumeMode())
    ApplySlotMuteChanges();
  else
    ApplyFixedMuteChanges();
}

void StopAllSound() {
  StopVoiceFaded();
  StopEffect();
  StopPool();
  PlayMusic(0);
  StopLoop(kAllLoops);
  SoundState.crossFadeChannel = 0;
  ApplyVolumes();
  // Refreshed at once, so code waiting on a voice or effect need not wait for the next tick.
  RefreshPlayingFlags();
}

}  // namespace orvo
