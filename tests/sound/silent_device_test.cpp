// Without a sound device the game is silent but keeps its timing: music
// never starts, effects and voices take their length on the clock, and the
// tick does nothing but keep the playing flags.
#include <gtest/gtest.h>

#include "sound/effects.h"
#include "sound/loops.h"
#include "sound/music.h"
#include "sound/voice.h"
#include "sound_fixture.h"

namespace orvo {
namespace {

class SilentDeviceTest : public test::SoundModuleTest {
 protected:
  void SetUp() override {
    SoundModuleTest::SetUp();
    // What the start gives when no device opens.
    platform::CloseSoundDevice();
    SoundState.deviceReady = 0;
  }
};

TEST_F(SilentDeviceTest, VoicesAndEffectsTakeTheirTimeAndMusicNeverStarts) {
  Voice("LINE", 0.1);
  Effect("BELL", 0.2);
  Effect("AMB");
  ASSERT_EQ(PlayVoice("LINE"), VoiceResult::Playing);
  PlayEffect("BELL");
  PlayMusic(1);
  EXPECT_EQ(SystemFlags[S::musicRequested], 1);
  EXPECT_EQ(SoundState.music, -1);
  FadeInLoop("AMB", 0, 600);
  Tick(3);
  EXPECT_EQ(SoundState.voicePlaying, 1);
  EXPECT_EQ(SoundState.waitedSoundPlaying, 1);
  EXPECT_EQ(SoundState.loopEnvelope[0], 0);  // the tick moves no envelope
  Tick(5);
  EXPECT_EQ(SoundState.voicePlaying, 0);
  EXPECT_EQ(SoundState.waitedSoundPlaying, 1);
  Tick(6);
  EXPECT_EQ(SoundState.waitedSoundPlaying, 0);
  EXPECT_TRUE(test::SoundingFrames(Mix()) == 0);
}

}  // namespace
}  // namespace orvo
