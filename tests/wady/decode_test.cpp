// The decoder against samples worked out by hand from the format's rules, and
// its fast step table against the rules written out plainly.
#include <gtest/gtest.h>

#include "sound/wady/wady.h"
#include "wady/wady_fixtures.h"

namespace orvo {
namespace {

// Checks the decoder's arithmetic in two ways: against short code sequences with expected samples
// worked out by hand, and against a plain formula for every scale and code. A code of 0x80 or
// above sets the sample to code × 512, and a lower one adds scale × delta to the channel's
// previous sample; both keep the low 16 bits. DecodeAll serves the hand-worked cases by parsing an
// entry and decoding it from frame 0. The last test compares partial decodes with such a whole
// decode.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& entry) {
  WadyHeader h;
  std::span<const uint8_t> coded;
  std::string error;
  EXPECT_TRUE(ParseWady(entry, &h, &coded, &error)) << error;
  std::vector<int16_t> out(h.frames * static_cast<size_t>(h.channels));
  EXPECT_TRUE(DecodeWadyRange(h, coded, 0, h.frames, out));
  return out;
}

TEST(WadyDecode, MonoByHand) {
  const std::vector<uint8_t> codes = {0x05, 0x41, 0x13, 0x80, 0xBF, 0x3F,
                                      0xC0, 0x7F, 0x40, 0xFF, 0x29, 0x69};
  // Each value builds on the one before it unless the code is absolute: 30 − 6 = 24, then 24 + 192
  // = 216. Sums that leave the 16-bit range wrap and do not clamp, so 35256 becomes 35256 − 65536
  // = −30280.
  const std::vector<int16_t> expected = {
      30,      // +3 × 10
      24,      // code 65: −3 × 2
      216,     // code 19: +3 × 64
      0,       // 0x80: 0 × 512
      32256,   // 0xBF: 63 × 512
      -30280,  // +3 × 1000 = 35256, wrapped
      -32768,  // 0xC0: 0x18000 & 0xFFFF
      29768,   // code 127: −3 × 1000 = −35768, wrapped
      29768,   // code 64: the second zero
      -512,    // 0xFF: 0x1FE00 & 0xFFFF
      253,     // code 41: +3 × 255
      -512,    // code 105 = 64 + 41: −3 × 255
  };
  EXPECT_EQ(DecodeAll(test::MakeWady({.scale = 3}, codes)), expected);
}

TEST(WadyDecode, StereoByHandKeepsTwoPredictors) {
  // Codes alternate left and right. The third code adds 510 to the left channel's −7144 and gives
  // −6634; with one shared predictor it would have started from the right channel's 7144.
  const std::vector<uint8_t> codes = {0x3F, 0x7F, 0x01, 0x80, 0xA0, 0x41};
  const std::vector<int16_t> expected = {
      -7144, 7144,  // ±255 × 1000 = ±255000, wrapped
      -6634, 0,     // left +255 × 2; right absolute 0
      16384, -510,  // left absolute 32 × 512; right −255 × 2
  };
  EXPECT_EQ(DecodeAll(test::MakeWady({.scale = 255, .channels = 2}, codes)), expected);
}

TEST(WadyDecode, ScaleZeroLeavesOnlyAbsoluteCodes) {
  // With scale 0 a relative code repeats the previous sample. Only 0x90 changes it: 144 × 512 =
  // 73728, less 65536, is 8192.
  const std::vector<uint8_t> codes = {0x3F, 0x90, 0x7F, 0x01};
  EXPECT_EQ(DecodeAll(test::MakeWady({.scale = 0}, codes)),
            (std::vector<int16_t>{0, 8192, 8192, 8192}));
}

TEST(WadyDecode, StepTableFollowsTheRulesForEveryScaleAndCode) {
  const int16_t starts[] = {0, 1, -1, 12345, -30000, 32767, -32768};
  for (int scale = 0; scale < 256; ++scale) {
    WadyDecoder d;
    InitWadyDecoder(&d, static_cast<uint8_t>(scale), 1);
    for (int b = 0; b < 256; ++b) {
      for (int16_t p : starts) {
        // Worked out in int, where even 32767 + 255 × 1000 = 287767 fits, and wrapped only in the
        // comparison. The delta table is indexed for codes below 0x80 only.
        const int plain = b >= 0x80 ? b * 512 : p + scale * kWadyDeltas[b];
        // The predictor is set again before every step, so each combination is tested on its own
        // and an error cannot carry into the next.
        SetWadyPredictors(&d, {p, 0});
        const uint8_t code = static_cast<uint8_t>(b);
        int16_t out = 0;
        DecodeWadySamples(&d, std::span<const uint8_t>(&code, 1), &out);
        ASSERT_EQ(out, static_cast<int16_t>(plain & 0xFFFF)) << scale << " " << b << " " << p;
        // The predictor kept for the next step has to be the wrapped sample, not the wider sum.
        ASSERT_EQ(WadyPredictors(d)[0], out);
      }
    }
  }
}

TEST(WadyDecode, TableMirrorsItsMagnitudes) {
  EXPECT_EQ(kWadyDeltas[0], 0);
  EXPECT_EQ(kWadyDeltas[64], 0);
  // Codes 1 to 63 rise strictly and 65 to 127 are their negatives, so the two halves differ only
  // in sign.
  for (size_t i = 1; i < 64; ++i) {
    EXPECT_GT(kWadyDeltas[i], kWadyDeltas[i - 1]);
    EXPECT_EQ(kWadyDeltas[64 + i], -kWadyDeltas[i]);
  }
}

TEST(WadyDecode, RangeMatchesTheWholeDecode) {
  const auto codes = test::WanderingCodes(2 * 5000);
  // The entry is a named variable because coded is a view into its bytes and must not outlive it.
  const std::vector<uint8_t> entry = test::MakeWady({.scale = 9, .channels = 2}, codes);
  const std::vector<int16_t> whole = DecodeAll(entry);
  WadyHeader h;
  std::span<const uint8_t> coded;
  ASSERT_TRUE(ParseWady(entry, &h, &coded, nullptr));
  // A relative code depends on the samples before it, so a range starting late must still come out
  // as in the whole decode. The list covers both ends of the 5000 frames and an empty range at the
  // very end, which is accepted.
  for (auto [first, count] : {std::pair<uint32_t, uint32_t>{0, 1},
                              {1, 1},
                              {1234, 777},
                              {4999, 1},
                              {0, 5000},
                              {5000, 0}}) {
    std::vector<int16_t> part(2 * count);
    ASSERT_TRUE(DecodeWadyRange(h, coded, first, count, part));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + 2 * first)) << first;
  }
  std::vector<int16_t> part(4);
  EXPECT_FALSE(DecodeWadyRange(h, coded, 4999, 2, part));
  // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would look like a range inside the sound.
  EXPECT_FALSE(DecodeWadyRange(h, coded, 0xFFFFFFFF, 2, part));
  EXPECT_FALSE(DecodeWadyRange(h, coded, 0, 3, part));  // room for 2 frames only
}

}  // namespace
}  // namespace orvo
