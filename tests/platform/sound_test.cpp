// Sound handles played on the loopback device and on a silent one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/sound.h"
#include "platform/backends/backend.h"
#include "platform/backends/headless.h"
#include "platform/files/files.h"
#include "platform/loopback_fixture.h"
#include "platform/sound_fixtures.h"
#include "support/test_support.h"

namespace orvo::platform {
namespace {

using test::Ramp;
using test::RampLeft;

// The frame of a sound of `frames` frames looped from `loopFrame` that plays
// at mix frame i.
int64_t LoopedFrame(int64_t i, int64_t frames, int64_t loopFrame) {
  // A sound of 1000 frames looped from 600 plays frame 999 at i = 999 and frame 600 at i = 1000;
  // 400 frames later, at i = 1400, it is back at 600. `loopFrame` must be below `frames`, or the
  // remainder divides by zero.
  return i < frames ? i : loopFrame + (i - frames) % (frames - loopFrame);
}

class LoopbackSound : public test::LoopbackTest {
 protected:
  // Two sounds, a volume change, a stop and a stream; the mix of 13 passes.
  std::vector<int16_t> RenderScene() {
    // The tone is mono at 32000 Hz, the ramp is at 44100 Hz and stretched, and the stream is
    // stereo at 22050 Hz, so one mix covers several source formats at once.
    const int tone = LoadSoundMemory(test::OggOf(test::Sine(32000, 1, 523, 9000, 9000)));
    const int ramp = LoadSoundMemory(test::WavOf(Ramp(44100, 3000)), 0.8);
    const int stream = OpenSoundStream(22050, 2);
    const DecodedSound block = test::Sine(22050, 2, 200, 7000, 4000);
    EXPECT_TRUE(QueueStreamBlock(stream, block.samples));
    PlayStream(stream);
    EXPECT_TRUE(PlaySound(tone, SoundPlay::Loop));
    Present(3);
    SetSoundVolume(tone, 90);
    EXPECT_TRUE(PlaySound(ramp, SoundPlay::Once));
    Present(4);
    StopSound(tone);
    Present(6);
    DeleteSound(tone);
    DeleteSound(ramp);
    DeleteStream(stream);
    // The samples already rendered outlive the handles, so the mix can be read after everything is
    // deleted.
    return Mix();
  }
};

struct VolumeCase {
  int volume;
  double amplitudeRatio;  // to volume 255
};

class LoopbackVolume : public test::LoopbackTest, public testing::WithParamInterface<VolumeCase> {};

// Plays a sine of known amplitude and compares its RMS with that of the same sine at full level,
// amplitude / sqrt(2). The quotient is then the gain that the volume setting applied.
TEST_P(LoopbackVolume, RenderedLevelFollowsTheCurve) {
  const auto [volume, ratio] = GetParam();
  constexpr double kAmplitude = 16000;
  const int handle = LoadSoundMemory(test::WavOf(test::Sine(44100, 2, 441, kAmplitude, 4410)));
  ASSERT_GE(handle, 0);
  SetSoundVolume(handle, volume);
  // The sound lasts 100 ms and 20 passes last longer, so it has to loop: silence after its end
  // would lower the RMS.
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Loop));
  Present(20);
  const std::vector<int16_t> mix = Mix();
  // MixedFrames counts frames, while the mix holds interleaved left and right samples, hence the
  // factor of two.
  ASSERT_EQ(mix.size(), test::MixedFrames(20) * 2);
  const double fullRms = kAmplitude / std::sqrt(2.0);
  for (int channel : {0, 1}) {
    const double rms = test::Rms(test::Channel(mix, channel, 0, mix.size() / 2));
    EXPECT_NEAR(rms / fullRms, ratio, 0.002) << "channel " << channel;
  }
  DeleteSound(handle);
}

// Volume 64 gives (64 / 255) squared, about 0.063. The last two cases lie outside 0..255 and must
// behave as 255 and 0.
INSTANTIATE_TEST_SUITE_P(Curve, LoopbackVolume,
                         testing::Values(VolumeCase{255, 1.0},
                                         VolumeCase{128, kVolume128AmplitudeRatio},
                                         VolumeCase{64, (64.0 / 255) * (64.0 / 255)},
                                         VolumeCase{0, 0.0}, VolumeCase{300, 1.0},
                                         VolumeCase{-5, 0.0}));

// Checks the two gain functions without a device. Volume 128 gives (128 / 255) squared = 0.2520.
// Attenuation counts hundredths of a decibel: 600 is 6 dB, or 10^(-0.3) = 0.5012. At 10000 the
// gain has to be zero, not the 0.00001 the formula would give, and a negative attenuation does not
// amplify.
TEST(VolumeCurve, IsTheSquareOfTheShare) {
  EXPECT_FLOAT_EQ(VolumeGain(255), 1.0f);
  EXPECT_FLOAT_EQ(VolumeGain(0), 0.0f);
  EXPECT_NEAR(VolumeGain(128), 0.2520, 0.0001);
  EXPECT_NEAR(VolumeGain(128), kVolume128AmplitudeRatio, 1e-6);
  EXPECT_FLOAT_EQ(AttenuationGain(0), 1.0f);
  EXPECT_NEAR(AttenuationGain(600), 0.5012, 0.0001);
  EXPECT_FLOAT_EQ(AttenuationGain(10000), 0.0f);
  EXPECT_FLOAT_EQ(AttenuationGain(-50), 1.0f);
}

// At 44100 Hz, 1000 frames last about 22.7 ms and a pass is 16 ms, so the sound is still playing
// after one pass and over after three.
TEST_F(LoopbackSound, PlaysOnceExactlyAsDecodedThenStops) {
  const int handle = LoadSoundMemory(test::WavOf(Ramp(44100, 1000)));
  ASSERT_GE(handle, 0);
  EXPECT_EQ(SoundFrames(handle), 1000);
  EXPECT_EQ(SoundRateHz(handle), 44100);
  EXPECT_FALSE(SoundPlaying(handle));
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Once));
  EXPECT_TRUE(SoundPlaying(handle));
  Present(1);
  EXPECT_TRUE(SoundPlaying(handle));
  Present(2);
  EXPECT_FALSE(SoundPlaying(handle));
  const std::vector<int16_t> mix = Mix();
  for (size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(mix[2 * i], RampLeft(i)) << i;
    // The ramp's right channel is the left one negated, so swapped or merged channels would show
    // here.
    ASSERT_EQ(mix[2 * i + 1], -RampLeft(i)) << i;
  }
  // The count is taken over the interleaved mix, so 1000 frames count as 2000 samples; a larger
  // number would mean that something sounded after the end.
  EXPECT_EQ(test::SoundingFrames(mix), 2000u);
  DeleteSound(handle);
}

TEST_F(LoopbackSound, LoopsFromTheLoopPoint) {
  const int handle = LoadSoundMemory(test::WavOf(Ramp(44100, 1000)));
  SetSoundLoopPoint(handle, 600);
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Loop));
  // Five passes are about 3500 frames: the whole sound once, then the 400 frames from 600 on,
  // repeated more than six times.
  Present(5);
  EXPECT_TRUE(SoundPlaying(handle));
  const std::vector<int16_t> mix = Mix();
  for (size_t i = 0; i < mix.size() / 2; ++i)
    ASSERT_EQ(mix[2 * i], RampLeft(LoopedFrame(i, 1000, 600))) << i;
  DeleteSound(handle);
}

TEST_F(LoopbackSound, LoopPointAtOrPastTheEndLoopsTheWholeSound) {
  const int handle = LoadSoundMemory(test::WavOf(Ramp(44100, 1000)));
  // The last frame is 999, so 1000 is the first loop point that leaves nothing to repeat.
  // LoopedFrame cannot express this case, and the expected frame is i % 1000 instead.
  SetSoundLoopPoint(handle, 1000);
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Loop));
  Present(4);
  const std::vector<int16_t> mix = Mix();
  for (size_t i = 0; i < mix.size() / 2; ++i) ASSERT_EQ(mix[2 * i], RampLeft(i % 1000)) << i;
  DeleteSound(handle);
}

TEST_F(LoopbackSound, StopSilencesAndPlayStartsAgainFromTheTop) {
  // One pass takes about 700 frames, so 2000 frames neither end nor loop within a pass, and each
  // return to the first frame comes from a play call.
  const int handle = LoadSoundMemory(test::WavOf(Ramp(44100, 2000)));
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Loop));
  Present(1);
  StopSound(handle);
  EXPECT_FALSE(SoundPlaying(handle));
  Present(1);
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Once));
  Present(1);
  // Playing again while it plays also starts from the top.
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Once));
  Present(1);
  const std::vector<int16_t> mix = Mix();
  // These are the mix frames at which the passes end: the looped play fills the mix up to `first`,
  // silence up to `second`, the single play up to `third`, and its restart the rest.
  const size_t first = test::MixedFrames(1), second = test::MixedFrames(2),
               third = test::MixedFrames(3);
  for (size_t i = 0; i < first; ++i) ASSERT_EQ(mix[2 * i], RampLeft(i));
  for (size_t i = first; i < second; ++i) ASSERT_EQ(mix[2 * i], 0) << i;
  for (size_t i = second; i < third; ++i) ASSERT_EQ(mix[2 * i], RampLeft(i - second)) << i;
  for (size_t i = third; i < mix.size() / 2; ++i) ASSERT_EQ(mix[2 * i], RampLeft(i - third)) << i;
  DeleteSound(handle);
}

TEST_F(LoopbackSound, MonoPlaysAlikeOnBothSides) {
  DecodedSound mono{22050, 1, {}};
  for (int i = 0; i < 500; ++i) mono.samples.push_back(RampLeft(i));
  const int handle = LoadSoundMemory(test::WavOf(mono));
  // A 22050 Hz sound mixed at 44100 Hz: twice as many frames, same values
  // at the even ones.
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Once));
  Present(2);
  const std::vector<int16_t> mix = Mix();
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(mix[2 * i], mix[2 * i + 1]) << i;
  // The frames in between come from the rate conversion, so the level is compared within a
  // tolerance rather than sample by sample.
  EXPECT_NEAR(test::Rms(test::Channel(mix, 0, 0, 1000)), test::Rms(mono.samples), 200);
  DeleteSound(handle);
}

TEST_F(LoopbackSound, OggPlaysAsDecoded) {
  const DecodedSound sine = test::Sine(44100, 2, 441, 12000, 3000);
  const std::vector<uint8_t> ogg = test::OggOf(sine);
  DecodedSound decoded;
  // Ogg Vorbis is lossy, so the expected samples come from the decoder and not from the sine. The
  // rate and channel count are those of the mix, which lets them be compared exactly.
  ASSERT_TRUE(DecodeSound(ogg, &decoded, nullptr));
  const int handle = LoadSoundMemory(ogg);
  ASSERT_GE(handle, 0);
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Once));
  Present(5);
  const std::vector<int16_t> mix = Mix();
  for (size_t i = 0; i < decoded.samples.size(); ++i) ASSERT_EQ(mix[i], decoded.samples[i]) << i;
  DeleteSound(handle);
}

// Half the duration and the same zero-crossing rate: tempo, not pitch.
TEST_F(LoopbackSound, StretchChangesDurationNotPitch) {
  const std::vector<uint8_t> wav = test::WavOf(test::Sine(44100, 2, 441, 12000, 22050));
  const int normal = LoadSoundMemory(wav);
  const int fast = LoadSoundMemory(wav, 0.5);
  ASSERT_GE(fast, 0);
  EXPECT_EQ(SoundFrames(normal), 22050);
  EXPECT_EQ(SoundFrames(fast), 11025);
  ASSERT_TRUE(PlaySound(fast, SoundPlay::Once));
  Present(40);
  const std::vector<int16_t> mix = Mix();
  const size_t sounding = test::SoundingFrames(test::Channel(mix, 0, 0, mix.size() / 2));
  EXPECT_NEAR(static_cast<double>(sounding), 11025, 300);
  // A 441 Hz sine crosses zero twice in each period, 882 times a second. Playing the frames twice
  // as fast would also halve the duration but give 1764. The measured stretch lies inside the
  // 11025 sounding frames.
  EXPECT_NEAR(test::ZeroCrossingRate(test::Channel(mix, 0, 1000, 10000), 44100), 882, 882 * 0.03);
  DeleteSound(normal);
  DeleteSound(fast);
}

// A deleted handle's value is not given to the next sound, so an old copy cannot reach it. Queries
// on such handles return false or -1, and the setters, stop and delete must simply return.
TEST_F(LoopbackSound, StaleAndUnknownHandlesFindNothing) {
  const std::vector<uint8_t> wav = test::WavOf(Ramp(44100, 100));
  const int handle = LoadSoundMemory(wav);
  DeleteSound(handle);
  const int next = LoadSoundMemory(wav);
  EXPECT_NE(next, handle);
  for (int gone : {handle, -1, 0x7FFFFFF0}) {
    EXPECT_FALSE(PlaySound(gone, SoundPlay::Once));
    EXPECT_FALSE(SoundPlaying(gone));
    EXPECT_EQ(SoundFrames(gone), -1);
    EXPECT_EQ(SoundRateHz(gone), -1);
    SetSoundVolume(gone, 10);
    SetSoundLoopPoint(gone, 5);
    StopSound(gone);
    DeleteSound(gone);
  }
  // The handle is live here, so it is the play mode that is refused.
  EXPECT_FALSE(PlaySound(next, 7));

  DeleteSound(next);
}

TEST_F(LoopbackSound, MixRepeatsByteForByte) {
  const std::vector<int16_t> first = RenderScene();
  // The second run needs a closed device and a reset backend, so that its mix starts empty;
  // otherwise it would not match the 13 passes of the first.
  CloseSoundDevice();
  ResetHeadless();
  KeepHeadlessAudio(true);
  ASSERT_TRUE(OpenSoundDevice());
  const std::vector<int16_t> second = RenderScene();
  ASSERT_EQ(first.size(), test::MixedFrames(13) * 2);
  // Two silent mixes would also be equal, so the first one must be audible.
  EXPECT_GT(test::Rms(first), 1000);
  EXPECT_EQ(first, second);
}

TEST_F(LoopbackSound, HandlesMadeBeforeTheDeviceOpensAreHeard) {
  // The fixture starts with an open device, so it is closed first to load the sound without one.
  CloseSoundDevice();
  const int handle = LoadSoundMemory(test::WavOf(Ramp(44100, 500)));
  ASSERT_TRUE(OpenSoundDevice());
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Once));
  Present(1);
  EXPECT_EQ(Mix()[2 * 10], RampLeft(10));
  DeleteSound(handle);
}

// Game paths find a file of the game folder or an entry of a platform
// archive, by the file layer's rules.
TEST_F(LoopbackSound, LoadsByGamePath) {
  const std::filesystem::path game = test::ScratchDir();
  test::WriteFile(game / "ov_se" / "Bell.wav", test::WavOf(Ramp(44100, 300)));
  SetGameFolder(game);
  // The separators are backslashes and the case differs from the file on disk, yet the file is
  // found. A missing file and a path that climbs out with ".." both give -1.
  const int handle = LoadSoundFile("OV_SE\\BELL.WAV");
  EXPECT_EQ(SoundFrames(handle), 300);
  EXPECT_EQ(LoadSoundFile("ov_se\\MISSING.ogg"), -1);
  EXPECT_EQ(LoadSoundFile("..\\ov_se\\Bell.wav"), -1);
  DeleteSound(handle);
}

// No device: handles load and keep their settings, play is silent, and the
// playing state follows the clock.
class SilentSound : public test::LoopbackTest {
 protected:
  void SetUp() override {
    // The base set-up opens the device, so closing it has to come second.
    test::LoopbackTest::SetUp();
    CloseSoundDevice();
  }
};

TEST_F(SilentSound, PlayingStateFollowsTheClock) {
  EXPECT_FALSE(SoundDeviceOpen());
  const int once = LoadSoundMemory(test::WavOf(Ramp(44100, 4410)));  // 100 ms
  // This one lasts 10 ms, so by the checks below it has run past its end many times and only
  // looping keeps it playing.
  const int looped = LoadSoundMemory(test::WavOf(Ramp(44100, 441)));
  ASSERT_GE(once, 0);
  ASSERT_GE(looped, 0);
  SetSoundVolume(once, 200);
  SetSoundLoopPoint(looped, 100);
  ASSERT_TRUE(PlaySound(once, SoundPlay::Once));
  ASSERT_TRUE(PlaySound(looped, SoundPlay::Loop));
  Present(6);  // 96 ms
  EXPECT_TRUE(SoundPlaying(once));
  EXPECT_TRUE(SoundPlaying(looped));
  Present(1);  // 112 ms
  EXPECT_FALSE(SoundPlaying(once));
  EXPECT_TRUE(SoundPlaying(looped));
  StopSound(looped);
  EXPECT_FALSE(SoundPlaying(looped));
  const std::vector<int16_t> mix = Mix();
  // Passes without a device still add their frames to the mix, all of them zero.
  EXPECT_EQ(mix.size(), test::MixedFrames(7) * 2);
  EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](int16_t s) { return s == 0; }));
  DeleteSound(once);
  DeleteSound(looped);
}

}  // namespace
}  // namespace orvo::platform
