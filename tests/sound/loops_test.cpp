// Loop channels: envelopes, fades, cross-fades, stops and channel numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/loops.h"
#include "sound/music.h"
#include "sound/voice.h"
#include "sound_fixture.h"
#include "state/sound/sound_state.h"

namespace orvo {
namespace {

class LoopsTest : public test::SoundModuleTest {
 protected:
  void SetUp() override {
    SoundModuleTest::SetUp();
    Effect("AMB");
    Effect("RAIN");
  }
  static int32_t Envelope(int ch) { return SoundState.loopEnvelope[static_cast<size_t>(ch)]; }
  static int32_t Step(int ch) { return SoundState.loopStep[static_cast<size_t>(ch)]; }
  static bool Live(int ch) { return SoundState.loop[static_cast<size_t>(ch)] >= 0; }
};

TEST_F(LoopsTest, PlayLoopStartsFullAndIsRememberedOnChannelZero) {
  PlayLoop("AMB", 0);
  EXPECT_TRUE(Live(0));
  EXPECT_EQ(Envelope(0), kEnvelopeFull);
  EXPECT_EQ(SoundState.loopNames[0], "AMB");
  EXPECT_EQ(SoundState.currentLoopName, "AMB");
  PlayLoop("RAIN", 2);
  EXPECT_EQ(SoundState.currentLoopName, "AMB");
  Tick();
  EXPECT_EQ(SoundState.loopLevel[2], 254);
  PlayLoop("", 2);
  EXPECT_FALSE(Live(2));
  EXPECT_EQ(SoundState.currentLoopName, "");
}

// LPSEFI 600: 10 ticks of 0x10000 / 10; the eleventh reaches full.
TEST_F(LoopsTest, FadeInRisesToFull) {
  FadeInLoop("AMB", 1, 600);
  EXPECT_EQ(Envelope(1), 0);
  EXPECT_EQ(Step(1), 0x10000 / 10);
  EXPECT_EQ(SoundState.loopLevel[1], 0);
  Tick(5);
  EXPECT_EQ(Envelope(1), 5 * (0x10000 / 10));
  EXPECT_EQ(SoundState.loopLevel[1], 254 * Envelope(1) / 0x10000);
  Tick(6);
  EXPECT_EQ(Envelope(1), kEnvelopeFull);
  EXPECT_EQ(Step(1), 0);
}

TEST_F(LoopsTest, FadeOutOfChannelZeroFadesAllAndFreesThem) {
  PlayLoop("AMB", 0);
  PlayLoop("RAIN", 5);
  FadeOutLoop(0, 120);  // two ticks
  EXPECT_EQ(Step(0), -0x10000 / 2);
  EXPECT_EQ(Step(5), -0x10000 / 2);
  Tick();
  EXPECT_TRUE(Live(0));
  Tick();
  EXPECT_FALSE(Live(0));
  EXPECT_FALSE(Live(5));
  EXPECT_EQ(SoundState.loopNames[5], "");
  EXPECT_EQ(SoundState.currentLoopName, "");
}

TEST_F(LoopsTest, FadeShorterThanATickSilencesButKeepsRunning) {
  PlayLoop("AMB", 3);
  FadeOutLoop(3, 40);
  EXPECT_EQ(Envelope(3), 0);
  Tick(3);
  EXPECT_TRUE(Live(3));
  EXPECT_EQ(SoundState.loopLevel[3], 0);
}

TEST_F(LoopsTest, CrossFadeMovesBetweenChannelsZeroAndOne) {
  PlayLoop("AMB", 0);
  CrossFadeLoop("RAIN", 1200);  // 20 ticks
  EXPECT_EQ(SoundState.crossFadeChannel, 1);
  EXPECT_EQ(Envelope(1), 0);
  EXPECT_EQ(Step(1), 0x10000 / 20);
  EXPECT_EQ(Envelope(0), kEnvelopeFull);
  EXPECT_EQ(Step(0), -0x10000 / 20);
  EXPECT_EQ(SoundState.loopNames[1], "");  // names stay as they were
  EXPECT_EQ(SoundState.loopSoundNames[1], "RAIN");
  Tick(10);
  EXPECT_EQ(Envelope(0) + Envelope(1), 0x10000);
  EXPECT_NEAR(Envelope(0), Envelope(1), 20);
  Tick(11);
  EXPECT_FALSE(Live(0));
  EXPECT_EQ(Envelope(1), kEnvelopeFull);
  // Channel 0 now means the cross-fade's channel.
  PlayLoop("AMB", 0);
  EXPECT_EQ(SoundState.loopSoundNames[1], "AMB");
  EXPECT_FALSE(Live(0));
}

TEST_F(LoopsTest, MissingCrossFadeSoundLeavesTheOldOneFading) {
  PlayLoop("AMB", 0);
  CrossFadeLoop("NOPE", 600);
  EXPECT_EQ(Step(0), -0x10000 / 10);
  EXPECT_FALSE(Live(1));
  EXPECT_EQ(ScriptErrors().size(), 1u);
}

TEST_F(LoopsTest, StopAllForgetsTheLoopToResume) {
  PlayLoop("AMB", 0);
  PlayLoop("RAIN", 7);
  StopLoop(255);
  for (int ch = 0; ch < kLoopChannels; ++ch) EXPECT_FALSE(Live(ch)) << ch;
  EXPECT_EQ(SoundState.currentLoopName, "");
}

TEST_F(LoopsTest, ChannelsOutsideTheEightAreReportedAndIgnored) {
  PlayLoop("AMB", 8);
  FadeInLoop("AMB", 200, 100);
  FadeOutLoop(9, 100);
  StopLoop(254);
  EXPECT_EQ(ScriptErrors().size(), 4u);
  for (int ch = 0; ch < kLoopChannels; ++ch) EXPECT_FALSE(Live(ch)) << ch;
}

TEST_F(LoopsTest, DuckingLowersLoopsOnlyWhileTheVoicePlays) {
  Voice("LINE", 0.1);
  PlayLoop("AMB", 0);
  SystemFlags[S::loopDucking] = 3;
  Tick();
  EXPECT_EQ(SoundState.loopLevel[0], 254);
  ASSERT_EQ(PlayVoice("LINE"), VoiceResult::Playing);
  Tick();
  EXPECT_EQ(SoundState.loopLevel[0], ScaleVolume(255 * 7 / 10));
  Tick(8);
  EXPECT_EQ(SoundState.loopLevel[0], 254);
}

// While platform music fades, the tick stops after the music's volume.
TEST_F(LoopsTest, EnvelopesWaitWhilePlatformMusicFades) {
  test::WriteFile(Dir() / "music.ovd", test::WavOf(test::Sine(44100, 2, 220, 5000, 44100)));
  Catalog& music = Archives.extractedMusic;
  music.path = Dir() / "music.ovd";
  music.present = true;
  music.names = {"BGM01"};
  music.offsets = {0};
  music.lengths = {static_cast<uint32_t>(*platform::FileSize(music.path))};
  music.BuildIndex();
  PlayMusic(1);
  ASSERT_GE(SoundState.music, 0);
  FadeInLoop("AMB", 1, 600);
  FadeOutMusic(1000);  // three ticks
  Tick(2);
  EXPECT_EQ(Envelope(1), 0);
  EXPECT_GE(SoundState.music, 0);
  Tick();
  EXPECT_EQ(SoundState.music, -1);
  EXPECT_EQ(Envelope(1), 0x10000 / 10);
}

// The amplitude of a tone played at platform volume `level`.
double AtLevel(int level) {
  const double share = level / 255.0;
  return test::SoundModuleTest::kToneAmplitude * share * share;
}

// A loop ducked under a voice is released from the level it plays at, never
// from its full volume; the release's 33 one-millisecond steps are mixed, so
// it is heard headless as in the window.
TEST_F(LoopsTest, StoppedLoopFadesFromTheLevelItPlaysAt) {
  Effect("HUM", 3, 0, kToneA);
  Voice("LINE", 1, 0, kToneB);
  PlayLoop("HUM", 2);
  SystemFlags[S::loopDucking] = 6;
  ASSERT_EQ(PlayVoice("LINE"), VoiceResult::Playing);
  Tick(3);
  const double ducked = ToneAt(kToneA, MixedSoFar() - kPassFrames, kPassFrames);
  EXPECT_NEAR(ducked, AtLevel(ScaleVolume(255 * 4 / 10)), 0.03 * ducked);
  const size_t release = MixedSoFar();
  StopLoop(2);
  ASSERT_GE(MixedSoFar(), release + 33 * 44);
  EXPECT_GT(ToneAt(kToneA, release, 2 * kMsFrames), 0.8 * ducked);
  for (size_t ms = 0; ms < 33; ++ms)
    EXPECT_LE(ToneAt(kToneA, release + ms * 441 / 10, kMsFrames), 1.03 * ducked) << ms;
  EXPECT_LT(ToneAt(kToneA, release + 31 * 441 / 10, kMsFrames), 0.1 * ducked);
}

// LPSEFO below a tick silences the loop at once; SELOOP replacing it then
// releases it silently instead of bringing it back for the release.
TEST_F(LoopsTest, LoopSilencedByAFadeStaysSilentWhenReplaced) {
  Effect("HUM", 3, 0, kToneA);
  Effect("WIND", 3, 0, kToneB);
  PlayLoop("HUM", 3);
  FadeOutLoop(3, 40);
  Tick(2);
  ASSERT_TRUE(Live(3));
  const size_t replaced = MixedSoFar();
  PlayLoop("WIND", 3);
  ASSERT_GE(MixedSoFar(), replaced + 33 * 44);
  EXPECT_LT(test::Peak(test::Channel(Mix(), 0, replaced, MixedSoFar())), 30);
  Tick(4);
  EXPECT_NEAR(ToneAt(kToneB, MixedSoFar() - kPassFrames, kPassFrames), AtLevel(254),
              0.03 * kToneAmplitude);
}

// A cross-fade cut short by the next: the sound that was rising falls from
// where it was, and the one still falling on the other channel is released
// from its level rather than cut off.
TEST_F(LoopsTest, SecondCrossFadeFallsFromTheCurrentEnvelope) {
  Effect("ONE", 3, 0, kToneA);
  Effect("TWO", 3, 0, kToneB);
  Effect("THREE", 3, 0, kToneC);
  PlayLoop("ONE", 0);
  CrossFadeLoop("TWO", 1200);  // 20 ticks
  Tick(10);
  const int32_t rising = Envelope(1);
  ASSERT_NEAR(rising, kEnvelopeFull / 2, 0x800);
  const size_t lastPass = MixedSoFar() - kPassFrames;
  const double oneBefore = ToneAt(kToneA, lastPass, kPassFrames);
  const double twoBefore = ToneAt(kToneB, lastPass, kPassFrames);
  const size_t cut = MixedSoFar();
  CrossFadeLoop("THREE", 1200);
  EXPECT_EQ(SoundState.crossFadeChannel, 0);
  EXPECT_EQ(Envelope(1), rising);
  EXPECT_EQ(Step(1), -rising / 20);
  EXPECT_EQ(SoundState.loopSoundNames[0], "THREE");
  EXPECT_GT(ToneAt(kToneA, cut, 2 * kMsFrames), 0.8 * oneBefore);
  EXPECT_LT(ToneAt(kToneA, cut + 31 * 441 / 10, kMsFrames), 0.1 * oneBefore);
  // TWO never passes the level its envelope had when the fade turned.
  const double turned = AtLevel(static_cast<int>(int64_t{254} * rising / kEnvelopeFull));
  EXPECT_LE(twoBefore, turned);
  for (int pass = 0; pass < 4; ++pass) {
    Tick();
    EXPECT_LE(ToneAt(kToneB, MixedSoFar() - kPassFrames, kPassFrames), 1.03 * turned) << pass;
  }
}

// In fixed volume mode the loop switch (G98) refuses SELOOP, LPSEFI and
// LPSEXF alike.
TEST_F(LoopsTest, LoopSwitchRefusesEveryLoopStart) {
  Variables.g[G::loopSystemOff] = 1;
  PlayLoop("AMB", 2);
  FadeInLoop("AMB", 3, 600);
  CrossFadeLoop("RAIN", 600);
  for (int ch = 0; ch < kLoopChannels; ++ch) EXPECT_FALSE(Live(ch)) << ch;
  EXPECT_EQ(SoundState.crossFadeChannel, 0);
}

}  // namespace
}  // namespace orvo
