/*
 * Runs the loop channels as parallel arrays in SoundState, indexed by channel: handle, names,
 * envelope, step and last level. The play and fade calls load a sound and set an envelope and a
 * step; StepLoopEnvelopes then moves the envelopes tick by tick and frees a channel whose fall has
 * reached 0. A step of 0 means the envelope stands still. Replacing or stopping a sound goes
 * through FadeAndRelease, which blocks for the short fade. crossFadeChannel says which of channels
 * 0 and 1 took the latest cross-fade, and PlayLoop follows it.
 */
#include "sound/loops.h"

#include <string>

#include "platform/audio/sound.h"
#include "script/script_error.h"
#include "sound/channel.h"
#include "sound/voice.h"
#include "sound/volume.h"
#include "state/engine/global.h"
#include "state/sound/sound_state.h"

namespace orvo {

namespace {

constexpr int kDefaultFadeMs = 2000;
constexpr int kMsPerEnvelopeTick = 60;

// "SE: ループチャンネル " and " は範囲外" in CP932.
constexpr std::string_view kChannelHead =
    "SE: \x83\x8b\x81\x5b\x83\x76\x83\x60\x83\x83\x83\x93\x83\x6c\x83\x8b ";
constexpr std::string_view kChannelTail = " \x82\xcd\x94\xcd\x88\xcd\x8a\x4f";

// A time of 0 gives 2000 / 60 = 33 ticks. Times from 1 to 59 give 0 ticks, which callers must
// handle apart because they divide by the result.
int FadeTicks(int timeMs) { return (timeMs == 0 ? kDefaultFadeMs : timeMs) / kMsPerEnvelopeTick; }

bool ConfigScreenOpen() { return GameState.overlayScreen == OverlayScreen::Config; }

// Leaves the handle alone: callers have already released it or failed to load one. Clearing the
// step matters, as otherwise StepLoopEnvelopes would go on moving an empty channel.
void EmptyChannel(size_t ch) {
  SoundState.loopNames[ch].clear();
  SoundState.loopSoundNames[ch].clear();
  SoundState.loopEnvelope[ch] = 0;
  SoundState.loopStep[ch] = 0;
  SoundState.loopLevel[ch] = 0;
}

// The channel's sound released with the short fade, and NAME loaded for it;
// false (reported, channel empty) when NAME is missing.
bool LoadForChannel(size_t ch, std::string_view name) {
  // The old sound goes before the new name is looked up, so it is lost even when that name is
  // missing.
  FadeAndRelease(&SoundState.loop[ch], SoundState.loopLevel[ch]);
  SoundState.loopSoundNames[ch].clear();
  const int handle = FindEffect(name);
  if (handle < 0) {
    ReportMissingSound(kEffectPrefix, name);
    return false;
  }
  SoundState.loop[ch] = handle;
  SoundState.loopSoundNames[ch] = std::string(name);
  return true;
}

// A live channel starts falling over `ticks`; a still one goes silent.
void StartFall(size_t ch, int ticks) {
  // The step comes from the current envelope, so a half-risen sound takes about as long to fall as
  // a full one. Over 33 ticks, 65536 gives a step of -1985 and 32768 gives -992.
  int32_t& envelope = SoundState.loopEnvelope[ch];
  int32_t& step = SoundState.loopStep[ch];
  if (ticks == 0)
    envelope = 0;
  else
    step = -envelope / ticks;
  // The division gives 0 when the envelope is smaller than ticks, for example 20 / 33. The channel
  // then goes silent but keeps its handle, since a still channel is skipped by the tick.
  if (step == 0) envelope = 0;
}

}  // namespace

bool LoopChannelInRange(int ch) {
  if (ch >= 0 && ch < kLoopChannels) return true;
  ReportScriptError(std::string(kChannelHead) + std::to_string(ch) + std::string(kChannelTail));
  return false;
}

void PlayLoop(std::string_view name, int ch) {
  if (!LoopChannelInRange(ch)) return;
  // Stored before the mute test, so a muted loop is still remembered as the one to resume.
  if (ch == 0 && !ConfigScreenOpen()) SoundState.currentLoopName = std::string(name);
  if (IsFilterMuted(name) || Muted(MuteRule::Loop)) return;
  // Must follow the line above, which records the name for the channel the caller asked for, not
  // for the one it is moved to.
  if (ch == 0 && SoundState.crossFadeChannel == 1) ch = 1;
  if (name.empty()) {
    StopLoop(ch);
    return;
  }
  const size_t c = static_cast<size_t>(ch);
  if (!LoadForChannel(c, name)) {
    EmptyChannel(c);
    return;
  }
  SoundState.loopNames[c] = std::string(name);
  SoundState.loopEnvelope[c] = kEnvelopeFull;
  SoundState.loopStep[c] = 0;
  // The next tick's volume pass takes over (without the factor).
  SetChannelVolume(SoundState.loop[c],
                   ScaleVolume(WithFactor(VolumeOf(ChannelKind::Loop), CharacterFactor(name))),
                   &SoundState.loopLevel[c]);
  (void)platform::PlaySound(SoundState.loop[c], ConfigScreenOpen() ? platform::SoundPlay::Once
                                                                   : platform::SoundPlay::Loop);
}

void FadeInLoop(std::string_view name, int ch, int timeMs) {
  if (!LoopChannelInRange(ch)) return;
  if (IsFilterMuted(name) || Muted(MuteRule::Loop)) return;
  const size_t c = static_cast<size_t>(ch);
  if (!LoadForChannel(c, name)) {
    EmptyChannel(c);
    return;
  }
  const int ticks = FadeTicks(timeMs);
  SoundState.loopEnvelope[c] = 0;
  // Over 33 ticks the step is 1985, and 33 steps reach 65505, so the 34th passes full and is cut
  // back to it. With 0 ticks a single step reaches full.
  SoundState.loopStep[c] = ticks != 0 ? kEnvelopeFull / ticks : kEnvelopeFull;
  SetChannelVolume(SoundState.loop[c], 0, &SoundState.loopLevel[c]);
  (void)platform::PlaySound(SoundState.loop[c], platform::SoundPlay::Loop);
  SoundState.loopNames[c] = std::string(name);
  if (ch == 0) SoundState.currentLoopName = std::string(name);
}

void FadeOutLoop(int ch, int timeMs) {
  // Channel 0 stands for all channels here, so it skips the range test.
  if (ch != 0 && !LoopChannelInRange(ch)) return;
  const int first = ch == 0 ? 0 : ch, last = ch == 0 ? kLoopChannels - 1 : ch;
  const int ticks = FadeTicks(timeMs);
  for (int i = first; i <= last; ++i) {
    const size_t c = static_cast<size_t>(i);
    if (SoundState.loop[c] < 0) {
      SoundState.loopEnvelope[c] = 0;
      SoundState.loopStep[c] = 0;
      if (ch != 0) SoundState.loopNames[c].clear();
      continue;
    }
    StartFall(c, ticks);
  }
}

void CrossFadeLoop(std::string_view name, int timeMs) {
  if (IsFilterMuted(name) || Muted(MuteRule::Loop)) return;
  const int ticks = FadeTicks(timeMs);
  // The mask keeps the index at 0 or 1, so that 1 - old is a valid channel as well.
  const size_t old = static_cast<size_t>(SoundState.crossFadeChannel & 1);
  if (SoundState.loop[old] >= 0) StartFall(old, ticks);
  const size_t next = 1 - old;
  SoundState.crossFadeChannel = static_cast<int32_t>(next);
  if (!LoadForChannel(next, name)) return;
  SoundState.loopEnvelope[next] = 0;
  SoundState.loopStep[next] = ticks != 0 ? kEnvelopeFull / ticks : kEnvelopeFull;
  // A sound on the old channel falls from where its envelope is (halfway
  // up, when a cross-fade is cut short by the next one); an empty or silent
  // channel is given a fall that ends it.
  int32_t& oldEnvelope = SoundState.loopEnvelope[old];
  int32_t& oldStep = SoundState.loopStep[old];
  // StartFall has already given a sounding channel a negative step, which is kept. With 0 ticks
  // the step is a whole envelope, so the next tick releases the old sound.
  if (ticks == 0) {
    oldStep = -kEnvelopeFull;
  } else if (SoundState.loop[old] < 0) {
    oldEnvelope = kEnvelopeFull;
    oldStep = -kEnvelopeFull / ticks;
  } else if (oldStep >= 0) {
    oldStep = -kEnvelopeFull / ticks;
  }
  SetChannelVolume(SoundState.loop[next], 0, &SoundState.loopLevel[next]);
  (void)platform::PlaySound(SoundState.loop[next], platform::SoundPlay::Loop);
}

void StopLoop(int ch) {
  if (ch != kAllLoops && !LoopChannelInRange(ch)) return;
  const int first = ch == kAllLoops ? 0 : ch;
  const int last = ch == kAllLoops ? kLoopChannels - 1 : ch;
  for (int i = first; i <= last; ++i) {
    const size_t c = static_cast<size_t>(i);
    FadeAndRelease(&SoundState.loop[c], SoundState.loopLevel[c]);
    EmptyChannel(c);
  }
  SoundState.currentLoopName.clear();
}

void StepLoopEnvelopes() {
  for (size_t c = 0; c < kLoopChannels; ++c) {
    int32_t& envelope = SoundState.loopEnvelope[c];
    int32_t& step = SoundState.loopStep[c];
    if (step == 0) continue;
    envelope += step;
    // Falling to 0 releases the handle at once, without the blocking fade, because the sound is
    // already about silent by then.
    if (step < 0 && envelope <= 0) {
      ReleaseChannel(&SoundState.loop[c]);
      EmptyChannel(c);
      if (c == 0) SoundState.currentLoopName.clear();
    } else if (step > 0 && envelope >= kEnvelopeFull) {
      step = 0;
      envelope = kEnvelopeFull;
    }
  }
}

}  // namespace orvo
