// Glyph rows blended from their planes give the bytes of the span blend of
// the glyph's 32-bit pixels (body in the colour bytes, edge in alpha) with
// the colour as brightness, at every SIMD level, for every row length and
// start the vector loops split differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/render/compositor.h"
#include "platform/render/glyph_blend.h"

namespace orvo::platform {
namespace {

struct GlyphRowCase {
  uint32_t colour;
  int opacity;
};

class GlyphBlendTest : public ::testing::TestWithParam<GlyphRowCase> {};

TEST_P(GlyphBlendTest, RowsMatchTheSpanBlendOfTheGlyphPixels) {
  const GlyphRowCase c = GetParam();
  std::mt19937 random(7);
  constexpr int kLength = 75;
  std::vector<uint8_t> body(kLength), edge(kLength);
  for (int i = 0; i < kLength; ++i) {
    // Clear stretches longer than a vector group, solid ones, and noise.
    const int band = i / 17 % 4;
    body[i] = band == 0 ? 0 : band == 1 ? 255 : static_cast<uint8_t>(random());
    edge[i] = band == 0 ? 0 : band == 1 ? 255 : static_cast<uint8_t>(random() % 3 ? random() : 0);
  }
  std::vector<uint32_t> start(kLength);
  for (uint32_t& p : start) p = 0xFF000000u | (random() & 0xFFFFFFu);
  std::vector<uint32_t> pixels(kLength);
  for (int i = 0; i < kLength; ++i) pixels[i] = body[i] * 0x010101u | uint32_t{edge[i]} << 24;

  SpanOp op;
  op.parameter = c.opacity;
  op.red = static_cast<int>(c.colour >> 16 & 0xFF);
  op.green = static_cast<int>(c.colour >> 8 & 0xFF);
  op.blue = static_cast<int>(c.colour & 0xFF);
  const SpanBlender span = MakeSpanBlender(op, true);
  for (int level = SimdLevel::Portable; level <= ActiveSimdLevel(); ++level) {
    const GlyphBlender glyph = MakeGlyphBlenderFor(c.colour, c.opacity, level);
    for (int from : {0, 1, 3, 17}) {
      for (int count = 0; from + count <= kLength; ++count) {
        std::vector<uint32_t> want = start, got = start;
        BlendSpan(span, want.data() + from, pixels.data() + from, count);
        BlendGlyphRow(glyph, got.data() + from, body.data() + from, edge.data() + from, count);
        ASSERT_EQ(got, want) << "level " << level << ", from " << from << ", count " << count;
      }
    }
    // A rectangle: 3 rows of 21 out of rows 25 apart, into rows 23 apart.
    std::vector<uint32_t> want(kLength), got(kLength);
    for (int y = 0; y < 3; ++y) {
      std::copy_n(start.begin() + y * 25, 25, want.begin() + y * 23);
      BlendSpan(span, want.data() + y * 23, pixels.data() + y * 25 + 2, 21);
      std::copy_n(start.begin() + y * 25, 25, got.begin() + y * 23);
    }
    BlendGlyphRows(glyph, {got.data(), 23, body.data() + 2, edge.data() + 2, 25, 21, 3});
    ASSERT_EQ(got, want) << "level " << level << ", rectangle";
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, GlyphBlendTest,
                         ::testing::Values(GlyphRowCase{0xFFFFFF, 255}, GlyphRowCase{0xFFFFFF, 1},
                                           GlyphRowCase{0x40C0FF, 140}, GlyphRowCase{0xF00000, 255},
                                           GlyphRowCase{0x000000, 77}, GlyphRowCase{0x123456, 0}));

}  // namespace
}  // namespace orvo::platform
