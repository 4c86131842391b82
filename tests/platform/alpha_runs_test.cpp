// Draws that walk a picture's alpha runs (skipping clear ones, copying solid
// ones) against the plain span loop over every pixel, and the deferred
// frame clear.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/render/compositor.h"
#include "platform/render/draw.h"
#include "platform/render/picture.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

// Compares drawing by alpha runs with a plain blend of the same pixels, and checks what a cleared
// frame holds once something is drawn or read. The first test draws a random picture through the
// normal draw call and repeats the work with a span blender built from the same draw state; the
// two must agree exactly. Blend mode and brightness are global, so both tests put the blend back
// at the end.
constexpr int kW = 90;
constexpr int kH = 7;

// Rows of random stretches, 1..40 pixels, each clear, solid or mixed, so
// that runs of every class and length meet the clipping edges.
SoftImage StretchyImage(std::mt19937& rng) {
  SoftImage image;
  image.width = kW;
  image.height = kH;
  image.hasAlpha = true;
  image.pixels.resize(kW * kH);
  for (int y = 0; y < kH; ++y) {
    // The inner loop moves x on, and a stretch that would pass the row's end is cut there, so each
    // row starts a new one.
    for (int x = 0; x < kW;) {
      const int length = 1 + static_cast<int>(rng() % 40);
      const int kind = static_cast<int>(rng() % 3);
      for (int i = 0; i < length && x < kW; ++i, ++x) {
        const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : rng() & 0xFF;
        // Clear pixels get random colour as well, so a draw that let colour through at alpha 0
        // would show up in the comparison.
        image.at(x, y) = alpha << 24 | (rng() & 0xFFFFFF);
      }
    }
  }
  return image;
}

TEST(AlphaRunsTest, RunDrawsEqualThePlainSpanLoop) {
  std::mt19937 rng(5);
  const SoftImage image = StretchyImage(rng);
  const int handle = MakeImageHandleFrom(image);
  ASSERT_GE(handle, 0);
  const Picture* picture = FindPicture(handle);
  ASSERT_NE(picture, nullptr);
  // Without runs the draw would not exercise the path under test, and equality would prove nothing
  // about it.
  ASSERT_FALSE(picture->runs.empty());
  std::vector<uint32_t> base(kW * kH);
  for (uint32_t& p : base) p = 0xFF000000u | (rng() & 0xFFFFFF);
  // Pairs of first column and width: the full row, both edges, a stretch inside, and a single
  // pixel, so that runs are cut at their start, their end or both.
  const int clips[][2] = {{0, kW}, {1, kW - 1}, {17, 23}, {39, 1}, {kW - 5, 5}};
  for (int mode = 0; mode <= 3; ++mode) {
    for (int parameter : {0, 1, 128, 255}) {
      for (int bright : {255, 90}) {
        for (const auto& clip : clips) {
          SetFrameSize(kW, kH);
          AssignPixels(&Frame().pixels, base);
          SetDrawBlend(mode, parameter);
          SetDrawBrightness(bright, 255, bright);
          ASSERT_TRUE(DrawImageRect(clip[0], 0, clip[0], 0, clip[1], kH, handle, true));
          std::vector<uint32_t> plain = base;
          // The span operation is read from the current draw state, so it must be built after the
          // blend and brightness calls above.
          const SpanBlender blender = MakeSpanBlender(CurrentSpanOp(*picture, true), true);
          for (int y = 0; y < kH; ++y) {
            BlendSpan(blender, &plain[y * kW + clip[0]], &image.pixels[y * kW + clip[0]], clip[1]);
          }
          ASSERT_EQ(Frame().pixels, plain) << "mode " << mode << " parameter " << parameter
                                           << " bright " << bright << " from " << clip[0];
        }
      }
    }
  }
  DeleteImageHandle(handle);
  SetDrawBlend(BlendMode::Alpha, 255);
  SetDrawBrightness(255, 255, 255);
}

// The frame is white before the clear, so a pixel that is neither cleared nor drawn would show up
// as 0xFFFFFFFF. Drawing at x 1 covers columns 1 to 7, which leaves pixel 0 black but still
// reaches pixel 31.
TEST(AlphaRunsTest, ClearedFrameIsBlackUnlessAFullCopyReplacesIt) {
  SoftImage opaque;
  opaque.width = 8;
  opaque.height = 4;
  opaque.pixels.assign(32, 0xFF123456u);
  const int handle = MakeImageHandleFrom(opaque);
  SetDrawBlend(BlendMode::Alpha, 255);
  SetDrawBrightness(255, 255, 255);
  struct Case {
    int x;
    int mode;
    uint32_t first, last;  // frame pixels 0 and 31 afterwards
  };
  const Case cases[] = {
      {0, BlendMode::Alpha, 0xFF123456u, 0xFF123456u},  // replaces the whole frame
      {1, BlendMode::Alpha, 0xFF000000u, 0xFF123456u},  // leaves column 0 black
      {0, BlendMode::Add, 0xFF123456u, 0xFF123456u},    // reads the black frame
  };
  for (const Case& c : cases) {
    SetFrameSize(8, 4);
    Frame().pixels.assign(32, 0xFFFFFFFFu);
    ClearFrame();
    SetDrawBlend(c.mode, 255);
    DrawImage(c.x, 0, handle, false);
    EXPECT_EQ(Frame().pixels[0], c.first) << "x " << c.x << " mode " << c.mode;
    EXPECT_EQ(Frame().pixels[31], c.last) << "x " << c.x << " mode " << c.mode;
  }
  // No draw follows this clear, so reading the frame must by itself give black pixels.
  ClearFrame();
  EXPECT_EQ(Frame().pixels, std::vector<uint32_t>(32, 0xFF000000u));
  SetDrawBlend(BlendMode::Alpha, 255);
  DeleteImageHandle(handle);
}

}  // namespace
}  // namespace orvo::platform
