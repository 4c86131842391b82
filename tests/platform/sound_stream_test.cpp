// Streaming sources on the loopback device and on a silent one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/sound.h"
#include "platform/loopback_fixture.h"
#include "platform/sound_fixtures.h"

namespace orvo::platform {
namespace {

using test::RampLeft;

// Block k of a ramp cut into blocks of n frames.
std::vector<int16_t> RampBlock(int k, int n) {
  std::vector<int16_t> block;
  for (int i = 0; i < n; ++i) {
    // Consecutive k continue one ramp: k = 1 with n = 500 starts at position 500, value 16 × 500 −
    // 16000 = −8000. Positions above 3047 no longer fit int16_t, so keep k × n + i below that.
    block.push_back(RampLeft(k * n + i));
    block.push_back(static_cast<int16_t>(-RampLeft(k * n + i)));
  }
  return block;
}

class LoopbackStream : public test::LoopbackTest {
 protected:
  // The stream goes before the base fixture is torn down. A test that never called Open passes −1
  // here, which DeleteStream has to tolerate.
  void TearDown() override {
    DeleteStream(stream_);
    test::LoopbackTest::TearDown();
  }
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. A second call would overwrite stream_, and TearDown would delete only the later
  // stream.
  int Open(int rateHz = 44100, int channels = 2) {
    stream_ = OpenSoundStream(rateHz, channels);
    EXPECT_GE(stream_, 0);
    return stream_;
  }
  int stream_ = -1;
};

TEST_F(LoopbackStream, QueuedBlocksPlayInOrderAndComeBackProcessed) {
  const int stream = Open();
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(QueueStreamBlock(stream, RampBlock(k, 1000)));
  EXPECT_EQ(StreamStateOf(stream), StreamState::Stopped);
  EXPECT_EQ(QueuedStreamBlocks(stream), 3);
  PlayStream(stream);
  EXPECT_EQ(StreamStateOf(stream), StreamState::Playing);
  Present(1);  // 706 frames: inside the first block
  // A block counts as processed only when its last frame has played, and until it is taken it
  // still counts as queued.
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 0);
  EXPECT_EQ(QueuedStreamBlocks(stream), 3);
  Present(2);  // 2117 frames
  // 2117 frames are past the end of block 1 at 2000 but short of 3000. Taking hands each finished
  // block over once, so the next call gives 0.
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 2);
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 0);
  EXPECT_EQ(QueuedStreamBlocks(stream), 1);
  // Five presents make 80 ms, about 3528 frames, enough to finish all 3000.
  Present(2);
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 1);
  EXPECT_EQ(QueuedStreamBlocks(stream), 0);
  const std::vector<int16_t> mix = Mix();
  for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(mix[2 * i], RampLeft(i)) << i;
  // The whole interleaved mix is passed, so the result counts samples: 3000 frames × 2 channels.
  EXPECT_EQ(test::SoundingFrames(mix), 6000u);
}

TEST_F(LoopbackStream, APlayingStreamThatRanDryGoesOnWithTheNextBlock) {
  const int stream = Open();
  ASSERT_TRUE(QueueStreamBlock(stream, RampBlock(0, 500)));
  PlayStream(stream);
  // The 500 frames end inside this present's 706; the next present has nothing left to play.
  Present(1);
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 1);
  Present(1);
  // No second PlayStream: the stream stays in the playing state while dry, so queueing alone
  // resumes the sound.
  ASSERT_TRUE(QueueStreamBlock(stream, RampBlock(1, 500)));
  EXPECT_EQ(StreamStateOf(stream), StreamState::Playing);
  Present(1);
  const std::vector<int16_t> mix = Mix();
  const size_t resumed = test::MixedFrames(2);
  for (size_t i = 0; i < 500; ++i) ASSERT_EQ(mix[2 * (resumed + i)], RampLeft(500 + i)) << i;
  // The last ramp frame here is 999, value −16, so the end is still seen as sounding; frame 1000
  // would be 0.
  EXPECT_EQ(test::SoundingFrames(mix), 2 * (resumed + 500));
}

TEST_F(LoopbackStream, PauseKeepsThePlace) {
  const int stream = Open();
  ASSERT_TRUE(QueueStreamBlock(stream, RampBlock(0, 3000)));
  PlayStream(stream);
  Present(1);
  PauseStream(stream);
  EXPECT_EQ(StreamStateOf(stream), StreamState::Paused);
  Present(2);
  EXPECT_EQ(QueuedStreamBlocks(stream), 1);
  PlayStream(stream);
  Present(1);
  const std::vector<int16_t> mix = Mix();
  // Sound stops after one present and returns after three. The frame at `resumed` must be the ramp
  // frame at `paused`, with nothing skipped or repeated. The two playing presents use about 1411
  // of the 3000 frames, so the block never runs out.
  const size_t paused = test::MixedFrames(1), resumed = test::MixedFrames(3);
  for (size_t i = paused; i < resumed; ++i) ASSERT_EQ(mix[2 * i], 0) << i;
  for (size_t i = resumed; i < mix.size() / 2; ++i)
    ASSERT_EQ(mix[2 * i], RampLeft(paused + i - resumed)) << i;
}

TEST_F(LoopbackStream, StopDropsEveryBlock) {
  const int stream = Open();
  ASSERT_TRUE(QueueStreamBlock(stream, RampBlock(0, 500)));
  ASSERT_TRUE(QueueStreamBlock(stream, RampBlock(1, 2000)));
  PlayStream(stream);
  // About 706 frames play, so block 0 is finished but not taken and block 1 is under way. The stop
  // must discard both kinds.
  Present(1);
  StopStream(stream);
  EXPECT_EQ(StreamStateOf(stream), StreamState::Stopped);
  EXPECT_EQ(QueuedStreamBlocks(stream), 0);
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 0);
  Present(2);
  EXPECT_EQ(test::SoundingFrames(Mix()), 2 * test::MixedFrames(1));
  // Queued again after a stop, blocks play from their own start.
  ASSERT_TRUE(QueueStreamBlock(stream, RampBlock(0, 500)));
  PlayStream(stream);
  Present(1);
  // Three presents came before the restart, so the new block's first frame lands there.
  EXPECT_EQ(Mix()[2 * test::MixedFrames(3)], RampLeft(0));
}

TEST_F(LoopbackStream, MonoBlocksPlayOnBothSides) {
  const int stream = Open(44100, 1);
  std::vector<int16_t> block;
  for (int i = 0; i < 600; ++i) block.push_back(RampLeft(i));
  ASSERT_TRUE(QueueStreamBlock(stream, block));
  PlayStream(stream);
  Present(1);
  const std::vector<int16_t> mix = Mix();
  // Both sides carry the same value, unlike RampBlock, whose right side is negated.
  for (size_t i = 0; i < 600; ++i) {
    ASSERT_EQ(mix[2 * i], RampLeft(i)) << i;
    ASSERT_EQ(mix[2 * i + 1], RampLeft(i)) << i;
  }
}

struct LevelCase {
  const char* name;
  void (*set)(int stream);
  // Expected level relative to the sine as queued, 1.0 being unchanged.
  double amplitudeRatio;
};

class StreamLevel : public LoopbackStream, public testing::WithParamInterface<LevelCase> {};

TEST_P(StreamLevel, FollowsVolumeOrAttenuation) {
  constexpr double kAmplitude = 16000;
  const int stream = Open();
  const DecodedSound sine = test::Sine(44100, 2, 441, kAmplitude, 44100);
  ASSERT_TRUE(QueueStreamBlock(stream, sine.samples));
  GetParam().set(stream);
  PlayStream(stream);
  // 320 ms is about 14112 frames, well inside the 44100 queued, so no silence at the end lowers
  // the RMS.
  Present(20);
  const std::vector<int16_t> mix = Mix();
  const double rms = test::Rms(test::Channel(mix, 0, 0, mix.size() / 2));
  // A sine's RMS is its amplitude divided by √2, so this quotient is the gain alone.
  EXPECT_NEAR(rms / (kAmplitude / std::sqrt(2.0)), GetParam().amplitudeRatio, 0.002);
}

// Attenuation is in hundredths of a decibel: 600 is 6 dB, and 10^(−6/20) = 0.501187.
INSTANTIATE_TEST_SUITE_P(
    Levels, StreamLevel,
    testing::Values(LevelCase{"Full", [](int) {}, 1.0},
                    LevelCase{"Volume128", [](int s) { SetStreamVolume(s, 128); },
                              kVolume128AmplitudeRatio},
                    LevelCase{"Minus6dB", [](int s) { SetStreamAttenuation(s, 600); }, 0.501187},
                    LevelCase{"Silent", [](int s) { SetStreamAttenuation(s, 10000); }, 0.0},
                    LevelCase{"LastSetHolds",
                              [](int s) {
                                // The two settings replace each other instead of multiplying;
                                // otherwise the ratio would stay near 0.5.
                                SetStreamAttenuation(s, 600);
                                SetStreamVolume(s, 255);
                              },
                              1.0}),
    [](const auto& item) { return std::string(item.param.name); });

TEST_F(LoopbackStream, BadFormatsAndBlocksAreRefused) {
  EXPECT_EQ(OpenSoundStream(0, 2), -1);
  EXPECT_EQ(OpenSoundStream(44100, 0), -1);
  EXPECT_EQ(OpenSoundStream(44100, 3), -1);
  EXPECT_EQ(OpenSoundStream(500000, 1), -1);
  const int stream = Open();
  EXPECT_FALSE(QueueStreamBlock(stream, {}));
  // Seven samples do not divide into stereo frames.
  const std::vector<int16_t> odd(7);
  EXPECT_FALSE(QueueStreamBlock(stream, odd));
  // One frame over the limit is refused, while exactly the limit is accepted below.
  const std::vector<int16_t> huge((kMaxStreamBlockFrames + 1) * 2);
  EXPECT_FALSE(QueueStreamBlock(stream, huge));
  const std::vector<int16_t> largest(kMaxStreamBlockFrames * 2);
  EXPECT_TRUE(QueueStreamBlock(stream, largest));
  EXPECT_EQ(QueuedStreamBlocks(stream), 1);
  // A negative handle, the one just after the live stream, and a huge one. The calls without a
  // result only have to return.
  for (int unknown : {-1, stream + 1, 0x7FFFFFF0}) {
    EXPECT_FALSE(QueueStreamBlock(unknown, RampBlock(0, 10)));
    EXPECT_EQ(TakeProcessedStreamBlocks(unknown), -1);
    EXPECT_EQ(QueuedStreamBlocks(unknown), -1);
    EXPECT_EQ(StreamStateOf(unknown), -1);
    PlayStream(unknown);
    PauseStream(unknown);
    StopStream(unknown);
    SetStreamVolume(unknown, 3);
    DeleteStream(unknown);
  }
}

// No device: blocks are processed as the clock passes their length, only
// while playing.
class SilentStream : public LoopbackStream {
 protected:
  // The device closes before a test opens its stream, so Open must give a valid handle without
  // one.
  void SetUp() override {
    LoopbackStream::SetUp();
    CloseSoundDevice();
  }
};

TEST_F(SilentStream, BlocksAreProcessedByTheClock) {
  const int stream = Open();
  ASSERT_TRUE(QueueStreamBlock(stream, RampBlock(0, 1000)));  // 22.7 ms
  ASSERT_TRUE(QueueStreamBlock(stream, RampBlock(1, 1000)));
  Present(3);  // stopped: no progress
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 0);
  PlayStream(stream);
  Present(1);  // 16 ms
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 0);
  Present(1);  // 32 ms
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 1);
  // 32 ms have been played, and the 80 ms spent paused must not count. One more present then gives
  // 48 ms, past the 45.4 ms that both blocks last.
  PauseStream(stream);
  Present(5);
  EXPECT_EQ(QueuedStreamBlocks(stream), 1);
  PlayStream(stream);
  Present(1);  // 48 ms played
  EXPECT_EQ(TakeProcessedStreamBlocks(stream), 1);
  EXPECT_EQ(QueuedStreamBlocks(stream), 0);
  const std::vector<int16_t> mix = Mix();
  EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace orvo::platform
