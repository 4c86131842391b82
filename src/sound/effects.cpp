/*
 * Plays one-shot sounds from three places in SoundState: a single effect slot, a ring of system
 * sounds and a pool. Each play path checks muting, loads a handle, sets its volume before starting
 * it and stores it, so that a later call can release it. The pool relies on FreeFinishedPoolSounds
 * being called regularly, because a sound that has ended holds its slot until then.
 */
#include "sound/effects.h"

#include <string>

#include "platform/audio/sound.h"
#include "sound/channel.h"
#include "sound/voice.h"
#include "sound/volume.h"
#include "state/sound/sound_state.h"

namespace orvo {

namespace {}  // namespace

void PlayEffect(std::string_view name) {
  // This comes before the release, so a refused name leaves the effect already playing untouched.
  if (IsFilterMuted(name) || Muted(MuteRule::Effect)) return;
  ReleaseChannel(&SoundState.effect);
  SoundState.effectName.clear();
  SoundState.waitedSoundPlaying = 0;
  if (name.empty()) return;
  const int handle = FindEffect(name);
  if (handle < 0) {
    ReportMissingSound(kEffectPrefix, name);
    return;
  }
  SoundState.effect = handle;
  SoundState.effectName = std::string(name);
  SetChannelVolume(handle, ScaleVolume(VolumeOf(ChannelKind::Effect)), &SoundState.effectLevel);
  (void)platform::PlaySound(handle, platform::SoundPlay::Once);
  // Asks the platform instead of assuming success, so a sound that did not start is not marked as
  // one to wait for.
  SoundState.waitedSoundPlaying = IsEffectPlaying() ? 1 : 0;
}

void StopEffect() {
  if (SoundState.effect >= 0) {
    SetChannelVolume(SoundState.effect, 0);
    platform::SoundWaitMs(1);
    ReleaseChannel(&SoundState.effect);
  }
  SoundState.effectName.clear();
  SoundState.waitedSoundPlaying = 0;
}

void FadeOutEffect() {
  FadeAndRelease(&SoundState.effect, SoundState.effectLevel);
  SoundState.effectName.clear();
  SoundState.waitedSoundPlaying = 0;
}

bool IsEffectPlaying() {
  return SoundState.effect >= 0 && platform::SoundPlaying(SoundState.effect);
}

void PlaySystemSound(int n) {
  if (Muted(MuteRule::System)) return;
  int& slot = SoundState.systemRing[static_cast<size_t>(SoundState.systemNext)];
  ReleaseChannel(&slot);
  slot = FindEffect("SSE" + TwoDigits(n));
  // systemNext has not moved yet, so after a missing sound the next call uses this same slot.
  if (slot < 0) return;
  SetChannelVolume(slot, ScaleVolume(VolumeOf(ChannelKind::System)));
  (void)platform::PlaySound(slot, platform::SoundPlay::Once);
  SoundState.systemNext = (SoundState.systemNext + 1) % kSystemRingSlots;
}

void PlayPooled(std::string_view name) {
  if (name == "OFF") {
    StopPool();
    return;
  }
  int volume = 0;
  int handle = FindVoice(name);
  if (handle >= 0) {
    // Which mute rule applies is known only once the name has been found as a voice or not, so the
    // test follows the load. No slot owns the handle yet, so it must be released here.
    if (IsFilterMuted(name) || Muted(MuteRule::Voice)) {
      ReleaseChannel(&handle);
      return;
    }
    volume = ScaleVolume(WithFactor(VolumeOf(ChannelKind::Voice), CharacterFactor(name)));
  } else {
    handle = FindEffect(name);
    if (handle < 0) {
      ReportMissingSound(kEffectPrefix, name);
      return;
    }
    if (IsFilterMuted(name) || Muted(MuteRule::Effect)) {
      ReleaseChannel(&handle);
      return;
    }
    volume = ScaleVolume(VolumeOf(ChannelKind::Effect));
  }
  size_t slot = 0;
  while (slot < kPoolSlots && SoundState.pool[slot] >= 0) ++slot;
  // Reached only after the mute tests, so a refused sound never cuts the one in slot 0.
  if (slot == kPoolSlots) {
    slot = 0;
    ReleaseChannel(&SoundState.pool[0]);
  }
  SoundState.pool[slot] = handle;
  SetChannelVolume(handle, volume);
  (void)platform::PlaySound(handle, platform::SoundPlay::Once);
}

void FreeFinishedPoolSounds() {
  for (int& handle : SoundState.pool)
    if (handle >= 0 && !platform::SoundPlaying(handle)) ReleaseChannel(&handle);
}

void StopPool() {
  for (int& handle : SoundState.pool) ReleaseChannel(&handle);
}

void StopSystemSounds() {
  for (int& handle : SoundState.systemRing) ReleaseChannel(&handle);
}

}  // namespace orvo
