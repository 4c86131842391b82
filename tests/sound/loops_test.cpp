// Loop channels: envelopes, fades, cross-fades, stops and channel numbers.
#include <gtest/gtest.h>

#include "sound/loops.h"
#include "sound/music.h"
#include "sound/voice.h"
#include "sound_fixture.h"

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

}  // namespace
}  // namespace orvo
