// The encoder: round-trip error on a tone and on noise, the header it
// writes, and what it refuses.
#include <gtest/gtest.h>

#include <cstdio>

#include "sound/wady/wady.h"
#include "sound/wady/wady_encode.h"
#include "wady/wady_fixtures.h"

namespace orvo {
namespace {

// Encodes PCM, parses the entry with the decoder's own header check, and measures how far the
// decoded samples lie from the input. RoundTrip joins these steps and returns the header with the
// samples, so a test can also look at the scale the encoder chose. Signal cases set a minimum
// signal-to-noise ratio and a largest error for one sample. Other tests read header bytes at fixed
// offsets, and a table lists the layouts and options that EncodeWady refuses.
struct Decoded {
  WadyHeader header;
  std::vector<int16_t> samples;
};

// The sample buffer gets the size of the input, so the decode succeeds only if the header's frame
// count fits it. Failures are recorded without stopping, and the messages of both the encoder and
// the parser are shown.
Decoded RoundTrip(const std::vector<int16_t>& pcm, int channels, uint32_t rate,
                  const WadyEncodeOptions& options = {}) {
  std::vector<uint8_t> entry;
  std::string error;
  Decoded d;
  EXPECT_TRUE(EncodeWady(pcm, channels, rate, options, &entry, &error)) << error;
  std::span<const uint8_t> coded;
  EXPECT_TRUE(ParseWady(entry, &d.header, &coded, &error)) << error;
  d.samples.resize(pcm.size());
  EXPECT_TRUE(DecodeWadyRange(d.header, coded, 0, d.header.frames, d.samples));
  return d;
}

// The bound differs by signal, because a tone is easier to follow with small deltas than noise is.
struct SnrCase {
  const char* name;
  std::vector<int16_t> pcm;
  int channels;
  double minimumDb;
};

class WadyEncodeSnr : public ::testing::TestWithParam<SnrCase> {};

// The greedy choice always has an absolute code within 256 of the sample
// (511 at the very top, where the highest level is 32256), so the error
// stays bounded however long the sound is.
TEST_P(WadyEncodeSnr, RoundTripStaysAboveItsBound) {
  const SnrCase& c = GetParam();
  const Decoded d = RoundTrip(c.pcm, c.channels, 44100);
  const double snr = test::SnrDb(c.pcm, d.samples);
  // Goes into gtest's XML report, so the ratio and scale can be compared between runs even when
  // the test passes.
  RecordProperty("snr_db", std::to_string(snr));
  RecordProperty("scale", d.header.scale);
  std::printf("%s: scale %d, SNR %.1f dB\n", c.name, d.header.scale, snr);
  EXPECT_GT(snr, c.minimumDb);
  // The ratio is an average over the sound and could hide a single bad sample, so the largest
  // error is checked as well. The difference of two int16_t values is taken in int and cannot
  // overflow.
  int worst = 0;
  for (size_t i = 0; i < c.pcm.size(); ++i)
    worst = std::max(worst, std::abs(c.pcm[i] - d.samples[i]));
  EXPECT_LE(worst, 511);
}

constexpr double kMinus6dB = 16384;  // −6 dBFS peak

// QuietSine peaks at 328, below the first absolute level of 512, so its 40 dB depend on the
// relative codes. NoiseFullScale reaches up to the top of the range, where the error bound of 511
// applies.
INSTANTIATE_TEST_SUITE_P(
    Signals, WadyEncodeSnr,
    ::testing::Values(SnrCase{"Sine440Mono", test::Sine(440, kMinus6dB, 44100, 88200), 1, 55},
                      SnrCase{"Sine440Stereo", test::Sine(440, kMinus6dB, 44100, 88200, 2), 2, 55},
                      SnrCase{"QuietSine", test::Sine(440, 328, 44100, 44100), 1, 40},
                      SnrCase{"NoiseMinus6dB", test::Noise(16384, 88200), 1, 35},
                      SnrCase{"NoiseFullScale", test::Noise(32767, 88200), 1, 35}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(WadyEncode, SilenceIsExact) {
  // 500 stereo frames of zero. The predictors start at 0 and a zero delta keeps them there at any
  // scale, so an exact result is possible.
  const std::vector<int16_t> silence(1000, 0);
  EXPECT_EQ(RoundTrip(silence, 2, 22050).samples, silence);
}

TEST(WadyEncode, HeaderCarriesTheLoopAndItsPredictors) {
  // 5000 stereo frames, or 10000 samples. The scale is given as 7 in the call below, so the header
  // byte can be checked against a known value.
  const std::vector<int16_t> pcm = test::Sine(440, kMinus6dB, 22050, 5000, 2);
  std::vector<uint8_t> entry;
  ASSERT_TRUE(EncodeWady(pcm, 2, 22050, {.loopStartFrame = 1234, .loopEndFrame = 4000, .scale = 7},
                         &entry, nullptr));
  // One coded byte for each sample follows the 48-byte header.
  ASSERT_EQ(entry.size(), 48u + pcm.size());
  EXPECT_EQ(std::string(entry.begin(), entry.begin() + 4), "WADY");
  EXPECT_EQ(entry[5], 7);
  EXPECT_EQ(Le32(&entry[20]), 8000u);  // loop end in bytes
  EXPECT_EQ(Le32(&entry[24]), 2468u);  // loop start in bytes
  EXPECT_EQ(Le16(&entry[32]), 1);
  // The rate field describes 16-bit stereo PCM at 4 bytes a frame, not the coded data at 2.
  EXPECT_EQ(Le32(&entry[40]), 22050u * 4);
  WadyHeader h;
  std::span<const uint8_t> coded;
  ASSERT_TRUE(ParseWady(entry, &h, &coded, nullptr));
  int16_t before[2];
  // Frame 1233 is the last one before the loop. A player that jumps back to 1234 needs the
  // predictors as they stood after it, because the first codes of the loop may be relative.
  ASSERT_TRUE(DecodeWadyRange(h, coded, 1233, 1, before));
  EXPECT_EQ(h.loopPredictors[0], before[0]);
  EXPECT_EQ(h.loopPredictors[1], before[1]);

  // A loop to the end is stored as 0; a loop from the start has zero
  // predictors, the decoder's state before the first byte.
  ASSERT_TRUE(EncodeWady(pcm, 2, 22050, {.loopEndFrame = 5000}, &entry, nullptr));
  EXPECT_EQ(Le32(&entry[20]), 0u);
  // One 32-bit read covers both 16-bit predictors, left at 28 and right at 30.
  EXPECT_EQ(Le32(&entry[28]), 0u);
}

// A layout or option set that must be refused, with a part of the message that names the reason.
struct RefusedCase {
  const char* name;
  size_t samples;
  int channels;
  uint32_t rate;
  WadyEncodeOptions options;
  const char* error;
};

class WadyEncodeRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WadyEncodeRefuses, WithAReason) {
  const RefusedCase& c = GetParam();
  std::vector<uint8_t> entry;
  std::string error;
  // The samples are a constant 5, so only their number, the layout and the options can cause the
  // refusal.
  EXPECT_FALSE(EncodeWady(std::vector<int16_t>(c.samples, 5), c.channels, c.rate, c.options, &entry,
                          &error));
  EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// Each case breaks one rule and keeps the others. The rate limit applies to rate × channels: 44101
// × 2 = 88202 is above 88200. 31 samples do not divide into stereo frames, and 30 samples in three
// channels do, which leaves the channel count as the only fault. A start of 30 meets the default
// end of a 30-frame sound, so that loop would be empty.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WadyEncodeRefuses,
    ::testing::Values(
        RefusedCase{"ThreeChannels", 30, 3, 8000, {}, "3 channels"},
        RefusedCase{"RateZero", 30, 1, 0, {}, "rate 0"},
        RefusedCase{"StereoRateTooHigh", 30, 2, 44101, {}, "88200"},
        RefusedCase{"HalfAFrame", 31, 2, 8000, {}, "whole frames"},
        RefusedCase{"Empty", 0, 1, 8000, {}, "no samples"},
        RefusedCase{"LoopEndPastTheSound", 30, 1, 8000, {.loopEndFrame = 31}, "loop end 31"},
        RefusedCase{"EmptyLoop", 30, 1, 8000, {.loopStartFrame = 30}, "loop start 30"},
        RefusedCase{"ScaleTooLarge", 30, 1, 8000, {.scale = 256}, "scale 256"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace orvo
