// The four-chunk stream: what reaches the listener across the loop point,
// which chunk is refilled when, short sounds, play-once silence, the fade and
// the volume.
#include <gtest/gtest.h>

#include "sound/wady/wady_stream.h"
#include "wady/wady_fixtures.h"

namespace orvo {
namespace {

// Tiny rates keep the chunks short: at 10 Hz a chunk is 10 frames.
constexpr uint32_t kRate = 10;

struct Sound {
  std::vector<uint8_t> entry;
  WadyHeader header;
  std::span<const uint8_t> coded;
  std::vector<int16_t> linear;  // the whole data decoded from its start
};

// `frames` of wandering codes; loop points in frames (end 0: the data end).
// With `truePredictors` the header's loop predictors are the decoder's state
// before the loop start, as the encoder writes them.
Sound MakeSound(int channels, uint32_t frames, uint32_t loopStart, uint32_t loopEnd,
                bool truePredictors = true) {
  Sound s;
  const auto codes = test::WanderingCodes(frames * channels, frames);
  test::WadyFields f{.scale = 11, .channels = static_cast<uint16_t>(channels), .rate = kRate};
  f.loopStart = loopStart * channels;
  f.loopEnd = loopEnd * channels;
  f.loopLeft = 1111;
  f.loopRight = -2222;
  s.entry = test::MakeWady(f, codes);
  EXPECT_TRUE(ParseWady(s.entry, &s.header, &s.coded, nullptr));
  s.linear.resize(codes.size());
  EXPECT_TRUE(DecodeWadyRange(s.header, s.coded, 0, frames, s.linear));
  if (truePredictors && loopStart > 0) {
    for (int c = 0; c < channels; ++c)
      PutLe16(&s.entry[28 + 2 * c],
              static_cast<uint16_t>(s.linear[(loopStart - 1) * channels + c]));
    EXPECT_TRUE(ParseWady(s.entry, &s.header, &s.coded, nullptr));
  } else if (truePredictors) {
    PutLe32(&s.entry[28], 0);
    EXPECT_TRUE(ParseWady(s.entry, &s.header, &s.coded, nullptr));
  }
  return s;
}

// What a listener hears: the linear decode up to the loop end, then the loop
// over and over.
std::vector<int16_t> Expected(const Sound& s, size_t frames) {
  const size_t ch = static_cast<size_t>(s.header.channels);
  std::vector<int16_t> out;
  for (size_t f = 0; out.size() < frames * ch; ++f) {
    if (f == s.header.loopEndFrame) f = s.header.loopStartFrame;
    out.insert(out.end(), s.linear.begin() + f * ch, s.linear.begin() + (f + 1) * ch);
  }
  return out;
}

struct Played {
  std::vector<int16_t> samples;
  std::vector<std::pair<int, int>> refills;  // (tick, ring chunk)
};

// A player reading the ring `framesPerTick` at a time, with one sound tick
// (and its refills) before each read, as the engine's loop does.
Played Play(const Sound& s, size_t ticks, uint32_t framesPerTick, bool playOnce = false) {
  const size_t ch = static_cast<size_t>(s.header.channels);
  const size_t chunkFrames = s.header.rate;
  std::vector<int16_t> ring(WadyRingSamples(s.header));
  WadyStream stream;
  EXPECT_TRUE(StartWadyStream(s.header, s.coded, playOnce, &stream, ring));
  Played p;
  size_t position = 0;  // frames into the ring
  for (size_t tick = 1; tick <= ticks; ++tick) {
    if (StepWadyStream(&stream) == WadyTick::Refill) {
      const int playChunk = static_cast<int>(position / chunkFrames);
      while (WadyChunkDue(stream, playChunk)) {
        const size_t at = static_cast<size_t>(stream.writeChunk) * chunkFrames * ch;
        const int chunk = RefillWadyChunk(&stream, s.coded, playOnce,
                                          std::span<int16_t>(ring).subspan(at, chunkFrames * ch));
        p.refills.emplace_back(static_cast<int>(tick), chunk);
      }
    }
    for (uint32_t i = 0; i < framesPerTick; ++i) {
      p.samples.insert(p.samples.end(), ring.begin() + position * ch,
                       ring.begin() + (position + 1) * ch);
      position = (position + 1) % (4 * chunkFrames);
    }
  }
  return p;
}

struct LoopCase {
  const char* name;
  int channels;
  uint32_t frames, loopStart, loopEnd;
};

class WadyStreamLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(WadyStreamLoops, ListenerHearsTheLoopWithoutASeam) {
  const LoopCase& c = GetParam();
  const Sound s = MakeSound(c.channels, c.frames, c.loopStart, c.loopEnd);
  const Played p = Play(s, 200, 3);
  EXPECT_EQ(p.samples, Expected(s, 600));

  // Refills start on the eighth tick, go round the ring in order, and never
  // touch the chunk being played.
  ASSERT_FALSE(p.refills.empty());
  EXPECT_EQ(p.refills.front().first, 8);
  for (size_t i = 0; i < p.refills.size(); ++i) EXPECT_EQ(p.refills[i].second, int(i % 4));
}

INSTANTIATE_TEST_SUITE_P(Points, WadyStreamLoops,
                         ::testing::Values(LoopCase{"LoopEndMidChunk", 1, 100, 15, 73},
                                           LoopCase{"StereoLoopToTheDataEnd", 2, 100, 20, 0},
                                           LoopCase{"WholeSound", 2, 57, 0, 0},
                                           LoopCase{"LoopEndOnAChunkBoundary", 1, 100, 10, 60},
                                           LoopCase{"LoopEndInsideTheFirstFill", 2, 100, 5, 25},
                                           LoopCase{"LoopShorterThanAChunk", 1, 100, 50, 53},
                                           LoopCase{"OneFrameLoop", 2, 100, 99, 0},
                                           LoopCase{"ExactlyFourSeconds", 1, 40, 12, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WadyStream, SampleAfterTheLoopEndIsTheDecodeAtTheLoopStart) {
  const Sound s = MakeSound(2, 100, 37, 81);
  std::vector<int16_t> ring(WadyRingSamples(s.header));
  WadyStream stream;
  ASSERT_TRUE(StartWadyStream(s.header, s.coded, false, &stream, ring));
  // Frames 0..39 are in the ring; take the stream to just before the loop end.
  std::vector<int16_t> skip(2 * (81 - 40)), next(2 * 3);
  FillWadySamples(&stream, s.coded, false, skip);
  EXPECT_FALSE(stream.wrapped);
  FillWadySamples(&stream, s.coded, false, next);
  EXPECT_TRUE(stream.wrapped);
  EXPECT_EQ(next, std::vector<int16_t>(s.linear.begin() + 2 * 37, s.linear.begin() + 2 * 40));
}

TEST(WadyStream, WrapResetsThePredictorsToTheHeaderValues) {
  // Loop predictors that are not the decoder's state: after the wrap the
  // stream decodes from them, so the loop sounds different from the first pass.
  const Sound s = MakeSound(2, 100, 30, 0, false);
  const Played p = Play(s, 60, 3);
  WadyDecoder d;
  InitWadyDecoder(&d, s.header.scale, 2);
  SetWadyPredictors(&d, {1111, -2222});
  std::vector<int16_t> loop(2 * 70);
  DecodeWadySamples(&d, s.coded.subspan(2 * 30, 2 * 70), loop.data());
  ASSERT_GE(p.samples.size(), 2u * 170);
  EXPECT_EQ(std::vector<int16_t>(p.samples.begin(), p.samples.begin() + 200),
            std::vector<int16_t>(s.linear.begin(), s.linear.end()));
  EXPECT_EQ(std::vector<int16_t>(p.samples.begin() + 200, p.samples.begin() + 340), loop);
}

TEST(WadyStream, PlayOnceGoesSilentAfterTheFirstPassButKeepsStreaming) {
  for (int channels : {1, 2}) {
    const Sound s = MakeSound(channels, 100, 10, 70);
    const Played p = Play(s, 100, 3, true);
    const size_t pass = 70 * static_cast<size_t>(channels);
    EXPECT_EQ(std::vector<int16_t>(p.samples.begin(), p.samples.begin() + pass),
              std::vector<int16_t>(s.linear.begin(), s.linear.begin() + pass));
    EXPECT_TRUE(
        std::all_of(p.samples.begin() + pass, p.samples.end(), [](int16_t v) { return v == 0; }));
    EXPECT_GT(p.refills.size(), 4u);
  }
}

TEST(WadyStream, ShortSoundIsPaddedPlayedOnceAndNeverRefilled) {
  const Sound s = MakeSound(2, 39, 3, 20);  // 3.9 seconds
  std::vector<int16_t> ring(WadyRingSamples(s.header), 77);
  WadyStream stream;
  ASSERT_TRUE(StartWadyStream(s.header, s.coded, false, &stream, ring));
  EXPECT_TRUE(stream.shortSound);
  // The whole data, past its loop end, then zeros.
  std::vector<int16_t> expected = s.linear;
  expected.resize(ring.size(), 0);
  EXPECT_EQ(ring, expected);
  for (int tick = 0; tick < 20; ++tick) {
    EXPECT_EQ(StepWadyStream(&stream), WadyTick::Idle);
    for (int chunk = 0; chunk < 4; ++chunk) EXPECT_FALSE(WadyChunkDue(stream, chunk));
  }
}

TEST(WadyStream, RefusesBuffersSmallerThanTheHeaderNeeds) {
  const Sound s = MakeSound(1, 100, 0, 0);
  std::vector<int16_t> ring(WadyRingSamples(s.header) - 1);
  WadyStream stream;
  EXPECT_FALSE(StartWadyStream(s.header, s.coded, false, &stream, ring));
  ring.resize(WadyRingSamples(s.header));
  EXPECT_FALSE(StartWadyStream(s.header, s.coded.first(99), false, &stream, ring));
  ASSERT_TRUE(StartWadyStream(s.header, s.coded, false, &stream, ring));
  std::vector<int16_t> chunk(9);
  EXPECT_EQ(RefillWadyChunk(&stream, s.coded, false, chunk), -1);
  EXPECT_FALSE(WadyChunkDue(stream, 4));
  EXPECT_FALSE(WadyChunkDue(stream, -1));
}

TEST(WadyStream, FadeStopsOnceItsAmountPassesAThousand) {
  const Sound s = MakeSound(1, 100, 0, 0);
  std::vector<int16_t> ring(WadyRingSamples(s.header));
  for (auto [step, ticks] : {std::pair{300, 3}, {500, 2}, {1000, 1}, {1, 1000}, {334, 2}}) {
    WadyStream stream;
    ASSERT_TRUE(StartWadyStream(s.header, s.coded, false, &stream, ring));
    StartWadyFade(&stream, step);
    int tick = 1;
    while (StepWadyStream(&stream) != WadyTick::Stop && tick < 5000) ++tick;
    EXPECT_EQ(tick, ticks) << step;
    EXPECT_EQ(stream.fadeAmount, 0);
  }
  WadyStream stream;
  ASSERT_TRUE(StartWadyStream(s.header, s.coded, false, &stream, ring));
  StartWadyFade(&stream, -5);  // no fade at all
  for (int tick = 0; tick < 100; ++tick) EXPECT_NE(StepWadyStream(&stream), WadyTick::Stop);
}

struct VolumeCase {
  int master, bgm, fade, step;
  bool silenced;
  int base, total;
};

class WadyStreamVolume : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(WadyStreamVolume, AttenuationInHundredthsOfADecibel) {
  const VolumeCase& c = GetParam();
  const WadyAttenuation a = WadyStreamAttenuation(c.master, c.bgm, c.fade, c.step, c.silenced);
  EXPECT_EQ(a.base, c.base);
  EXPECT_EQ(a.total, c.total);
}

// The fade follows the square law from the stream's level down to silence:
// halfway through, half the amplitude twice over (−12.04 dB).
INSTANTIATE_TEST_SUITE_P(
    Volumes, WadyStreamVolume,
    ::testing::Values(VolumeCase{255, 255, 0, 0, false, 2, 2},
                      VolumeCase{128, 128, 0, 0, false, 4055, 4055},  // 5420 − 16384 / 12
                      VolumeCase{255, 255, 500, 100, false, 2, 1206},
                      VolumeCase{128, 128, 500, 100, false, 4055, 5259},
                      VolumeCase{255, 255, 100, 100, false, 2, 185},     // r = 0.9
                      VolumeCase{255, 255, 1000, 100, false, 2, 10000},  // silent before the stop
                      VolumeCase{255, 255, 900, 300, false, 2, 10000},   // the last tick of 300s
                      VolumeCase{255, 255, 600, 300, false, 2, 1910},    // r = 1 / 3
                      VolumeCase{255, 255, 0, 0, true, 2, 9999},         // inactive or panic
                      VolumeCase{0, 255, 0, 0, false, 9999, 9999},
                      VolumeCase{255, 0, 500, 100, true, 9999, 9999}));

TEST(WadyStream, AttenuationFactorIsTwentiethsOfADecadePerDecibel) {
  EXPECT_DOUBLE_EQ(AttenuationFactor(0), 1.0);
  EXPECT_DOUBLE_EQ(AttenuationFactor(-20), 1.0);
  EXPECT_NEAR(AttenuationFactor(2000), 0.1, 1e-12);  // −20 dB
  EXPECT_NEAR(AttenuationFactor(602), 0.5, 1e-3);    // −6.02 dB
  EXPECT_NEAR(AttenuationFactor(9999), 1.0e-5, 1e-7);
  EXPECT_EQ(AttenuationFactor(10000), 0.0);
}

}  // namespace
}  // namespace orvo
