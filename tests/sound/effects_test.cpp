// The effect channel, the system sound ring and the pool.
#include <gtest/gtest.h>

#include "platform/audio/sound.h"
#include "sound/effects.h"
#include "sound/voice.h"
#include "sound_fixture.h"

namespace orvo {
namespace {

using EffectsTest = test::SoundModuleTest;

// Plays short generated sounds through the effect channel, the system sound ring and the pool, and
// checks the handles each keeps. The effect channel holds one sound, while the ring and the pool
// reuse their slots in order. Finished sounds and focus changes are noticed by Tick, so tests call
// it before checking those results.
TEST_F(EffectsTest, EffectReplacesTheLastOneAndEndsByItself) {
  Effect("BELL", 0.1);
  Effect("DOOR", 0.1, 2);  // ov_se3, searched first
  PlayEffect("BELL");
  const int first = SoundState.effect;
  ASSERT_GE(first, 0);
  EXPECT_EQ(SoundState.waitedSoundPlaying, 1);
  EXPECT_EQ(SoundState.effectLevel, 254);
  Archives.effects[2] = {true, "ov_se3\\"};
  PlayEffect("DOOR");
  EXPECT_NE(SoundState.effect, first);
  EXPECT_FALSE(platform::SoundPlaying(first));
  // DOOR lasts 0.1 seconds, less than nine ticks; the flag clears without any stop call.
  Tick(9);
  EXPECT_EQ(SoundState.waitedSoundPlaying, 0);
}

TEST_F(EffectsTest, MutedOrFilteredEffectsAreRefused) {
  Effect("BELL");
  Variables.g[G::effectOff] = 1;
  PlayEffect("BELL");
  EXPECT_EQ(SoundState.effect, -1);
  // Cleared again so that the second refusal can only come from the filter.
  Variables.g[G::effectOff] = 0;
  ASSERT_TRUE(SetVoiceFilter(2, {"BE", -1, 0}));
  // Bit 2 selects the filter set in slot 2, whose "BE" matches the start of BELL.
  Variables.g[G::filterMuteMask] = 1 << 2;
  PlayEffect("BELL");
  EXPECT_EQ(SoundState.effect, -1);
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(EffectsTest, StopsEmptyTheChannel) {
  Effect("BELL");
  PlayEffect("BELL");
  StopEffect();
  EXPECT_EQ(SoundState.effect, -1);
  EXPECT_FALSE(IsEffectPlaying());
  PlayEffect("BELL");
  // The handle is given up as soon as the fade is asked for, so no tick is needed before the
  // check.
  FadeOutEffect();
  EXPECT_EQ(SoundState.effect, -1);
}

TEST_F(EffectsTest, FifthSystemSoundCutsTheOldest) {
  for (int n = 1; n <= 5; ++n) Effect("SSE0" + std::to_string(n), 2);
  // Number 1 plays SSE01. Four sounds fill the ring and bring the next index round to 0; at 2
  // seconds each they are still playing when the fifth arrives.
  for (int n = 1; n <= 4; ++n) PlaySystemSound(n);
  EXPECT_EQ(SoundState.systemNext, 0);
  const int oldest = SoundState.systemRing[0];
  PlaySystemSound(5);
  EXPECT_NE(SoundState.systemRing[0], oldest);
  EXPECT_FALSE(platform::SoundPlaying(oldest));
  EXPECT_EQ(SoundState.systemNext, 1);
  // A missing one is not reported and keeps the ring where it is.
  PlaySystemSound(42);
  EXPECT_EQ(SoundState.systemNext, 1);
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(EffectsTest, NinthPoolSoundReplacesSlotZeroAndFinishedOnesAreFreed) {
  Effect("LONG", 2);
  Effect("BLIP", 0.05);
  for (int i = 0; i < kPoolSlots; ++i) PlayPooled("LONG");
  const int first = SoundState.pool[0];
  // All slots are busy, so the short sound takes slot 0 and cuts the one there.
  PlayPooled("BLIP");
  EXPECT_NE(SoundState.pool[0], first);
  EXPECT_FALSE(platform::SoundPlaying(first));
  // Six ticks outlast BLIP's 0.05 seconds but not LONG's 2, so only slot 0 is freed.
  Tick(6);
  EXPECT_EQ(SoundState.pool[0], -1);
  EXPECT_GE(SoundState.pool[1], 0);
  PlayPooled("OFF");
  for (int h : SoundState.pool) EXPECT_EQ(h, -1);
  // Unlike a missing system sound, a missing pool sound is reported.
  PlayPooled("NOPE");
  EXPECT_EQ(ScriptErrors().size(), 1u);
}

TEST_F(EffectsTest, LosingFocusSilencesAndComingBackRampsTheMaster) {
  Effect("LONG", 2);
  PlayEffect("LONG");
  InputState.windowActive = 0;
  // The new focus state reaches the levels only through the tick.
  Tick();
  EXPECT_EQ(SoundState.soundActive, 0);
  EXPECT_EQ(SoundState.effectLevel, 0);
  InputState.windowActive = 1;
  Tick();
  EXPECT_EQ(SoundState.effectLevel, 254);
  EXPECT_EQ(Variables.g[G::fixedVolumes], 255);
  // G57 keeps sound on without focus.
  Variables.g[G::soundWhileInactive] = 1;
  InputState.windowActive = 0;
  Tick();
  EXPECT_EQ(SoundState.effectLevel, 254);
}

}  // namespace
}  // namespace orvo
