// Drawing into the frame, checked pixel by pixel against a plain reference
// written from the documented formulas in floating point.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "compose_reference.h"
#include "platform/render/compositor.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

// Draws plain, partial, stretched and filled shapes under a grid of blends and checks each frame
// pixel against a reference computed in doubles. Reference starts from the same fixture pixels
// that ResetFrame loads, and ExpectFrame allows the small differences that Reference noted for a
// pixel. Other tests require two ways of drawing to agree byte for byte, or check image handles
// and the frame itself. The frame, blend and brightness persist between draws, so the tests that
// change the blend settings end by restoring full alpha and full brightness.
constexpr int kFrameW = 37;
constexpr int kFrameH = 29;
constexpr int kImageW = 23;
constexpr int kImageH = 13;

// Plain ints, so that values outside the usual ranges reach the draw and the reference alike.
struct Blend {
  int mode;
  int parameter;
  int red, green, blue;
  bool transparent;
};

std::string Describe(const Blend& b, bool imageAlpha) {
  return "mode " + std::to_string(b.mode) + " parameter " + std::to_string(b.parameter) +
         " brightness " + std::to_string(b.red) + "," + std::to_string(b.green) + "," +
         std::to_string(b.blue) + (b.transparent ? " transparent" : " opaque") +
         (imageAlpha ? " image with alpha" : " image without alpha");
}

// Channel 0 is the lowest byte and 3 is alpha: for 0x40C08020, channel 3 is 0x40.
uint32_t Byte(uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }

// The documented blend of one pixel; `alpha` is the source alpha the draw
// uses (255 for an opaque draw).
uint32_t ReferencePixel(uint32_t dst, uint32_t src, double alpha, const Blend& b) {
  return reference::Pixel(dst, src, alpha, b.transparent,
                          reference::Blend{b.mode, b.parameter, b.red, b.green, b.blue});
}

// What the reference expects of each frame pixel: the value, and how far the
// drawn one may lie from it (-1: the pixel must be left exactly as it was).
struct Expected {
  std::vector<uint32_t> pixels;
  std::vector<int> tolerance;
};

// Stops after four bad pixels, so one broken blend does not flood the log.
void ExpectFrame(const Expected& e, const std::string& what) {
  const SoftImage& frame = Frame();
  int shown = 0;
  for (int i = 0; i < kFrameW * kFrameH && shown < 4; ++i) {
    uint32_t got = frame.pixels[i];
    uint32_t want = e.pixels[i];
    bool ok = got == want;
    // A tolerance applies only to a pixel that was drawn and whose alpha is still 0xFF. An
    // untouched pixel, marked -1, passes only by being equal.
    if (!ok && e.tolerance[i] >= 0 && (got >> 24) == 0xFF) {
      ok = true;
      for (int c = 0; c < 3; ++c) {
        // Byte returns an unsigned value, so both sides are converted first; otherwise a negative
        // difference would wrap to a huge number.
        if (std::abs(int(Byte(got, c)) - int(Byte(want, c))) > e.tolerance[i]) ok = false;
      }
    }
    if (!ok) {
      // The switch to hexadecimal comes after the coordinates, which stay decimal.
      ADD_FAILURE() << what << ": pixel " << i % kFrameW << "," << i / kFrameW << " is " << std::hex
                    << got << ", expected " << want;
      ++shown;
    }
  }
}

struct Fixture {
  std::vector<uint32_t> frame;
  SoftImage image;  // random colours; alpha 0, 255 and between
};

Fixture MakeFixture() {
  // The fixed seed gives the same pixels on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  Fixture f;
  f.frame.resize(kFrameW * kFrameH);
  for (uint32_t& p : f.frame) p = 0xFF000000u | (rng() & 0xFFFFFF);
  f.image.width = kImageW;
  f.image.height = kImageH;
  f.image.pixels.resize(kImageW * kImageH);
  for (uint32_t& p : f.image.pixels) {
    // Gives about a quarter of the pixels alpha 0, a quarter 255 and the rest a random value, so
    // the fully transparent and fully opaque cases both turn up often.
    uint32_t alpha = rng() % 4 == 0 ? 0 : rng() % 3 == 0 ? 255 : rng() & 0xFF;
    p = alpha << 24 | (rng() & 0xFFFFFF);
  }
  return f;
}

const Fixture& TheFixture() {
  static const Fixture fixture = MakeFixture();
  return fixture;
}

namespace Shape {
enum : int { Plain, Rect, Stretch, Fill };
}

struct ShapeCase {
  const char* name;
  int shape;
  // Entries a case leaves out are zero.
  int v[6];  // Plain: x, y; Rect: x, y, srcX, srcY, w, h; Stretch, Fill: x1, y1, x2, y2
};

// The alpha of 0x40 is there to be ignored: the reference fills with the same colour at full
// alpha.
constexpr uint32_t kFillColour = 0x40C08020u;

// One stretch axis of the reference: the image position a frame pixel
// samples, as two taps and the weight of the second.
bool ReferenceTap(int64_t pos, int a, int b, int source, int* i0, int* i1, double* f) {
  // The corners may come in either order and lie up to 2000000000 apart, so lengths and positions
  // are kept in 64 bits.
  int64_t start = std::min(a, b);
  int64_t length = std::abs(int64_t(b) - a);
  // The range is half-open. Equal corners give length 0 and always return here, so the division
  // below never sees zero.
  if (pos < start || pos >= start + length) return false;
  int64_t j = pos - start;
  // Swapped corners mirror the image by counting from the far end: from 30 to 1 the length is 29,
  // and frame position 1 takes j = 28.
  if (b < a) j = length - 1 - j;
  // Lines up the centres of source and target pixels. Stretching 23 to 46, j = 3 gives (7 * 23 -
  // 46) / 92 = 1.25, so taps 1 and 2 with weight 0.25 on the second. At j = 0 the result is -0.25,
  // which the first branch clamps to pixel 0.
  double u = ((2.0 * j + 1.0) * source - double(length)) / (2.0 * double(length));
  if (u <= 0) {
    *i0 = *i1 = 0;
    *f = 0;
  } else if (u >= source - 1) {
    *i0 = *i1 = source - 1;
    *f = 0;
  } else {
    *i0 = int(std::floor(u));
    *i1 = *i0 + 1;
    *f = u - *i0;
  }
  return true;
}

// The bilinear sample of the reference, rounded to 8 bits a channel. Sets
// `nearHalf` when a channel lies so close to a rounding boundary that the
// sampler's fixed-point weights may round it the other way.
uint32_t ReferenceSample(const SoftImage& image, bool useAlpha, int x0, int x1, double fx, int y0,
                         int y1, double fy, bool* nearHalf) {
  return reference::SampleTaps(image, useAlpha, x0, x1, fx, y0, y1, fy, nearHalf);
}

// Goes through the frame and asks of each pixel which image position lands on it. A continue means
// the shape does not reach the pixel, which then keeps its fixture value and the tolerance -1.
Expected Reference(const ShapeCase& sc, const SoftImage& image, const Blend& b) {
  const Fixture& fx = TheFixture();
  Expected e{fx.frame, std::vector<int>(fx.frame.size(), -1)};
  // Both the draw and the image must allow alpha; otherwise the source counts as opaque.
  bool useAlpha = b.transparent && image.hasAlpha;
  for (int y = 0; y < kFrameH; ++y) {
    for (int x = 0; x < kFrameW; ++x) {
      size_t i = size_t(y) * kFrameW + x;
      uint32_t src = 0;
      int tolerance = 1;
      if (sc.shape == Shape::Plain || sc.shape == Shape::Rect) {
        // Held in 64 bits because positions near INT_MAX and INT_MIN and sizes of INT_MAX would
        // overflow an int in the sums below.
        int64_t srcX = sc.shape == Shape::Rect ? sc.v[2] : 0;
        int64_t srcY = sc.shape == Shape::Rect ? sc.v[3] : 0;
        int64_t w = sc.shape == Shape::Rect ? sc.v[4] : kImageW;
        int64_t h = sc.shape == Shape::Rect ? sc.v[5] : kImageH;
        int64_t sx = srcX + x - sc.v[0];
        int64_t sy = srcY + y - sc.v[1];
        // First the requested rectangle, then the image itself. Parts of the rectangle outside the
        // image draw nothing and do not shift the rest: with x 4 and srcX -4, image column 0 lands
        // on frame column 8.
        if (sx < srcX || sx >= srcX + w || sy < srcY || sy >= srcY + h) continue;
        if (sx < 0 || sx >= kImageW || sy < 0 || sy >= kImageH) continue;
        src = image.at(int(sx), int(sy));
      } else if (sc.shape == Shape::Fill) {
        // Corners may be swapped, and the larger coordinate is excluded: 20 and 3 fill columns 3
        // to 19.
        if (x < std::min(sc.v[0], sc.v[2]) || x >= std::max(sc.v[0], sc.v[2])) continue;
        if (y < std::min(sc.v[1], sc.v[3]) || y >= std::max(sc.v[1], sc.v[3])) continue;
        src = kFillColour | 0xFF000000u;
      } else {
        int x0, x1, y0, y1;
        double fxw, fyw;
        if (!ReferenceTap(x, sc.v[0], sc.v[2], kImageW, &x0, &x1, &fxw)) continue;
        if (!ReferenceTap(y, sc.v[1], sc.v[3], kImageH, &y0, &y1, &fyw)) continue;
        bool nearHalf = false;
        src = ReferenceSample(image, useAlpha, x0, x1, fxw, y0, y1, fyw, &nearHalf);
        // The sample may round one level the other way before blending, so one more level is
        // allowed.
        if (nearHalf) tolerance = 2;
      }
      // Fills count as opaque whatever the flags say, because they have no source image.
      double alpha = (useAlpha && sc.shape != Shape::Fill) ? Byte(src, 3) : 255.0;
      // Blends onto the fixture pixel, so it holds only if the frame was reset just before the
      // draw.
      e.pixels[i] = ReferencePixel(fx.frame[i], src, alpha, b);
      e.tolerance[i] = tolerance;
    }
  }
  return e;
}

// Returns the result of the image draw. A fill reports nothing here and ignores the handle, so it
// counts as a success.
bool Draw(const ShapeCase& sc, int handle, bool transparent) {
  const int* v = sc.v;
  switch (sc.shape) {
    case Shape::Plain:
      return DrawImage(v[0], v[1], handle, transparent);
    case Shape::Rect:
      return DrawImageRect(v[0], v[1], v[2], v[3], v[4], v[5], handle, transparent);
    case Shape::Stretch:
      return DrawImageStretched(v[0], v[1], v[2], v[3], handle, transparent);
    default:
      DrawFilledRect(v[0], v[1], v[2], v[3], kFillColour);
      return true;
  }
}

// Sets the size before copying, so that the pixel count fits the 37 by 29 frame that ExpectFrame
// walks through.
void ResetFrame() {
  SetFrameSize(kFrameW, kFrameH);
  AssignPixels(&Frame().pixels, TheFixture().frame);
}

void PrintTo(const ShapeCase& sc, std::ostream* os) { *os << sc.name; }

class DrawShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Covers 5 modes, 7 parameters, 4 brightness triples, 2 transparency flags and 2 images, which
// makes 560 frames for each shape.
TEST_P(DrawShapeTest, EveryBlendMatchesTheReference) {
  const ShapeCase& sc = GetParam();
  SoftImage withAlpha = TheFixture().image;
  SoftImage withoutAlpha = withAlpha;  // its alpha bytes are noise to be ignored
  withoutAlpha.hasAlpha = false;
  // The last entry is not one of the named modes; it checks that an unknown mode behaves as the
  // reference says.
  const int modes[] = {BlendMode::None, BlendMode::Alpha, BlendMode::Add, BlendMode::Sub, 9};
  const int parameters[] = {0, 1, 77, 128, 254, 255, 300};
  // The last triple goes below 0 and above 255. Draw and reference receive the same raw numbers,
  // as they do for parameter 300.
  const int brightness[][3] = {{255, 255, 255}, {200, 100, 0}, {0, 0, 0}, {-5, 255, 999}};
  for (const SoftImage* image : {&withAlpha, &withoutAlpha}) {
    int handle = MakeImageHandleFrom(*image);
    ASSERT_GE(handle, 0);
    for (int mode : modes) {
      for (int parameter : parameters) {
        for (const auto& bright : brightness) {
          for (bool transparent : {true, false}) {
            Blend b{mode, parameter, bright[0], bright[1], bright[2], transparent};
            // The previous draw is still in the frame and would otherwise be blended over again.
            ResetFrame();
            SetDrawBlend(mode, parameter);
            SetDrawBrightness(bright[0], bright[1], bright[2]);
            ASSERT_TRUE(Draw(sc, handle, transparent));
            ExpectFrame(Reference(sc, *image, b), Describe(b, image->hasAlpha));
          }
        }
      }
    }
    DeleteImageHandle(handle);
  }
  // Later tests such as ImageHandleKeepsItsOwnCopy expect exact source colours without setting a
  // blend of their own.
  SetDrawBlend(BlendMode::Alpha, 255);
  SetDrawBrightness(255, 255, 255);
}

// The huge positions and sizes would overflow if x + w were computed in an int. RectEmpty,
// StretchEmpty and PlainFullyOutside must change no pixel and still return true.
const ShapeCase kShapes[] = {
    {"PlainInside", Shape::Plain, {5, 7}},
    {"PlainOffTopLeft", Shape::Plain, {-10, -5}},
    {"PlainOffBottomRight", Shape::Plain, {30, 20}},
    {"PlainFullyOutside", Shape::Plain, {100, -100}},
    {"PlainHugeCoordinates", Shape::Plain, {INT_MAX - 5, INT_MIN + 5}},
    {"RectInside", Shape::Rect, {4, 3, 3, 2, 10, 8}},
    {"RectBeyondImageTopLeft", Shape::Rect, {4, 3, -4, -3, 12, 9}},
    {"RectBeyondImageBottomRight", Shape::Rect, {2, 2, 20, 10, 10, 10}},
    {"RectClippedByFrame", Shape::Rect, {-6, 25, 1, 1, 20, 10}},
    {"RectEmpty", Shape::Rect, {4, 3, 3, 2, 0, 8}},
    {"RectHugeSize", Shape::Rect, {-3, -2, 0, 0, INT_MAX, INT_MAX}},
    {"StretchSameWidthTaller", Shape::Stretch, {3, 1, 3 + kImageW, 1 + 2 * kImageH}},
    {"StretchDouble", Shape::Stretch, {-4, -3, -4 + 2 * kImageW, -3 + 2 * kImageH}},
    {"StretchHalf", Shape::Stretch, {6, 5, 6 + 11, 5 + 6}},
    {"StretchUneven", Shape::Stretch, {2, 3, 32, 20}},
    {"StretchToOneColumn", Shape::Stretch, {9, 0, 10, 29}},
    {"StretchMirrored", Shape::Stretch, {30, 25, 1, 2}},
    {"StretchHuge", Shape::Stretch, {-1000000000, -5, 1000000000, 40}},
    {"StretchEmpty", Shape::Stretch, {10, 10, 10, 20}},
    {"FillInside", Shape::Fill, {3, 4, 20, 9}},
    {"FillCornersSwapped", Shape::Fill, {20, 9, 3, 4}},
    {"FillBeyondFrame", Shape::Fill, {INT_MIN, -3, INT_MAX, 12}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, DrawShapeTest, ::testing::ValuesIn(kShapes),
                         [](const auto& param) { return std::string(param.param.name); });

// At equal size the sample position is exactly j with weight 0, so the stretch must give the bytes
// of a plain draw, with no tolerance.
TEST(DrawTest, StretchToTheImageSizeEqualsAPlainDraw) {
  SoftImage image = TheFixture().image;
  int handle = MakeImageHandleFrom(image);
  for (bool transparent : {true, false}) {
    for (int mode : {BlendMode::None, BlendMode::Alpha, BlendMode::Sub}) {
      SetDrawBlend(mode, 200);
      SetDrawBrightness(255, 130, 40);
      ResetFrame();
      DrawImage(-3, 4, handle, transparent);
      std::vector<uint32_t> plain = PixelsCopy(Frame().pixels);
      ResetFrame();
      DrawImageStretched(-3, 4, -3 + kImageW, 4 + kImageH, handle, transparent);
      EXPECT_EQ(Frame().pixels, plain) << "mode " << mode;
    }
  }
  DeleteImageHandle(handle);
  SetDrawBlend(BlendMode::Alpha, 255);
  SetDrawBrightness(255, 255, 255);
}

// The SIMD loops must give the same bytes as the portable ones, on spans of
// every length around the four-pixel groups.
TEST(DrawTest, SimdAndPortableSpansAgree) {
  std::mt19937 rng(11);
  std::vector<uint32_t> src(40), opaqueSrc(40), base(40);
  for (int i = 0; i < 40; ++i) {
    // The pattern repeats every nine pixels, which is not a multiple of four, so four-pixel groups
    // see changing mixes of transparent, opaque and random alpha.
    uint32_t alpha = i % 9 < 3 ? 0 : i % 9 < 6 ? 255 : rng() & 0xFF;
    src[i] = alpha << 24 | (rng() & 0xFFFFFF);
    // The same colours with alpha forced to 255, so that an operation marked sourceOpaque gets a
    // source that keeps that promise.
    opaqueSrc[i] = src[i] | 0xFF000000u;
    base[i] = 0xFF000000u | (rng() & 0xFFFFFF);
  }
  for (int mode = 0; mode <= 3; ++mode) {
    for (int parameter : {0, 1, 128, 255}) {
      for (int bright : {255, 90}) {
        for (int flags = 0; flags < 4; ++flags) {
          // The two bits run through all combinations of the two boolean fields.
          SpanOp op{mode, parameter, bright, 255, bright, (flags & 1) != 0, (flags & 2) != 0};
          const std::vector<uint32_t>& from = op.sourceOpaque ? opaqueSrc : src;
          SpanBlender simd = MakeSpanBlender(op, false);
          SpanBlender portable = MakeSpanBlender(op, true);
          // From an empty span up to three whole groups of four and one pixel left over.
          for (int count = 0; count <= 13; ++count) {
            std::vector<uint32_t> a = base, b = base;
            // The offsets keep both spans off the start of their buffers. The whole vectors are
            // compared afterwards, so a write before or after the span is caught too.
            BlendSpan(simd, a.data() + 1, from.data() + 3, count);
            BlendSpan(portable, b.data() + 1, from.data() + 3, count);
            ASSERT_EQ(a, b) << "mode " << mode << " parameter " << parameter << " bright " << bright
                            << " flags " << flags << " count " << count;
          }
        }
      }
    }
  }
}

// The AVX2 loops must give the same bytes as the SSE2 ones. Sources mix runs
// of transparent, opaque and partial alpha, so that eight-pixel groups come
// whole, half and not at all transparent; the frame's alpha is random too.
// The dense hint (sampled rows) sends per-pixel alpha to the wide loops.
TEST(DrawTest, Avx2AndSse2SpansAgree) {
  // The AVX2 instructions cannot run on a processor without them, so the test is skipped there and
  // not failed.
  if (!CpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 rng(23);
  constexpr int kLength = 300;
  std::vector<uint32_t> src(kLength), opaqueSrc(kLength), base(kLength);
  for (int i = 0; i < kLength; ++i) {
    // The kind of alpha changes about every four pixels, and the random 0 or 1 blurs the change,
    // so runs do not always end on a group boundary.
    int run = (i / 4 + static_cast<int>(rng() % 2)) % 5;
    uint32_t alpha = run < 2 ? 0 : run == 2 ? 255 : rng() & 0xFF;
    src[i] = alpha << 24 | (rng() & 0xFFFFFF);
    opaqueSrc[i] = src[i] | 0xFF000000u;
    base[i] = rng();
  }
  for (int mode = 0; mode <= 3; ++mode) {
    for (int parameter : {1, 77, 128, 254, 255}) {
      for (int bright : {255, 90}) {
        // Three bits, for all eight combinations of the last three fields.
        for (int flags = 0; flags < 8; ++flags) {
          SpanOp op{mode,   parameter,        bright,           255,
                    bright, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
          const std::vector<uint32_t>& from = op.sourceOpaque ? opaqueSrc : src;
          SpanBlender avx2 = MakeSpanBlenderFor(op, SimdLevel::Avx2);
          SpanBlender sse2 = MakeSpanBlenderFor(op, SimdLevel::Sse2);
          for (int trial = 0; trial < 40; ++trial) {
            int count = static_cast<int>(rng() % 40);
            // The first trial uses 292 pixels, so the wide loop runs many times; the others stay
            // below 40, where the leftovers weigh more.
            if (trial == 0) count = kLength - 8;
            // The start is chosen so that start plus count never passes kLength. For 292 pixels it
            // lies between 0 and 8.
            int from0 = static_cast<int>(rng() % (kLength - count + 1));
            int to0 = static_cast<int>(rng() % (kLength - count + 1));
            std::vector<uint32_t> a = base, b = base;
            BlendSpan(avx2, a.data() + to0, from.data() + from0, count);
            BlendSpan(sse2, b.data() + to0, from.data() + from0, count);
            ASSERT_EQ(a, b) << "mode " << mode << " parameter " << parameter << " bright " << bright
                            << " flags " << flags << " count " << count;
          }
        }
      }
    }
  }
}

TEST(DrawTest, ImageHandleKeepsItsOwnCopy) {
  int soft = CreateSoftImage(2, 1);
  GetSoftImage(soft)->pixels = {0xFF112233u, 0xFF445566u};
  int handle = MakeImageHandle(soft);
  ASSERT_GE(handle, 0);
  // Overwriting and then deleting the source shows that the handle does not depend on it: the draw
  // below must still give the first colours.
  GetSoftImage(soft)->pixels = {0xFF000000u, 0xFF000000u};
  DeleteSoftImage(soft);
  SetFrameSize(4, 2);
  EXPECT_TRUE(DrawImage(1, 1, handle, true));
  EXPECT_EQ(Frame().at(1, 1), 0xFF112233u);
  EXPECT_EQ(Frame().at(2, 1), 0xFF445566u);
  int width = 0, height = 0;
  EXPECT_TRUE(ImageHandleSize(handle, &width, &height));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  DeleteImageHandle(handle);
  // Deletion must make drawing, stretching and the size query all fail.
  EXPECT_FALSE(DrawImage(0, 0, handle, true));
  EXPECT_FALSE(DrawImageStretched(0, 0, 3, 3, handle, true));
  EXPECT_FALSE(ImageHandleSize(handle, &width, &height));
}

TEST(DrawTest, ImageHandleFromBadImagesFails) {
  EXPECT_EQ(MakeImageHandle(-1), -1);
  SoftImage image;
  // An image without a size is refused.
  EXPECT_EQ(MakeImageHandleFrom(image), -1);
  image.width = 3;
  image.height = 2;
  // One pixel short of the six that 3 by 2 needs.
  image.pixels.resize(5);
  EXPECT_EQ(MakeImageHandleFrom(image), -1);
  // A paletted image is judged by its six indices, so the short pixel array no longer matters.
  image.paletted = true;
  image.indices.resize(6);
  int handle = MakeImageHandleFrom(image);
  EXPECT_GE(handle, 0);
  DeleteImageHandle(handle);
}

TEST(DrawTest, PalettedImagesDrawThroughTheirPalette) {
  int soft = CreatePalettedSoftImage(3, 1);
  SoftImage* image = GetSoftImage(soft);
  // Entries 0 and 200 are left at their defaults, which the result shows to be greys: 200 is 0xC8
  // in each channel.
  image->indices = {0, 200, 7};
  image->palette[7] = 0x00ABCDEFu;  // alpha ignored: paletted images are opaque
  int handle = MakeImageHandle(soft);
  SetFrameSize(3, 1);
  DrawImage(0, 0, handle, true);
  EXPECT_EQ(Frame().pixels, (std::vector<uint32_t>{0xFF000000u, 0xFFC8C8C8u, 0xFFABCDEFu}));
  DeleteImageHandle(handle);
  DeleteSoftImage(soft);
}

TEST(DrawTest, FrameSizeAndClear) {
  SetFrameSize(5, 4);
  // Marks one pixel, so that a refused size can be seen to leave the contents alone as well as the
  // dimensions.
  Frame().at(2, 2) = 0xFF123456u;
  for (auto [w, h] : {std::pair{0, 4}, {5, -1}, {kMaxImageSide + 1, 4}}) {
    SetFrameSize(w, h);
    EXPECT_EQ(Frame().width, 5);
    EXPECT_EQ(Frame().height, 4);
  }
  EXPECT_EQ(Frame().at(2, 2), 0xFF123456u);
  ClearFrame();
  EXPECT_EQ(Frame().pixels, std::vector<uint32_t>(20, 0xFF000000u));
  // A change of size gives a frame of opaque black; none of the old contents carry over.
  SetFrameSize(7, 3);
  EXPECT_EQ(Frame().pixels, std::vector<uint32_t>(21, 0xFF000000u));
  // A frame whose pixels were cut short by hand is left alone by every draw.
  int handle = MakeImageHandleFrom(TheFixture().image);
  // Five pixels remain where 7 by 3 needs 21. The image draws still report success, because the
  // handle is valid.
  Frame().pixels.resize(5);
  EXPECT_TRUE(DrawImage(0, 0, handle, true));
  EXPECT_TRUE(DrawImageStretched(0, 0, 7, 3, handle, true));
  DrawFilledRect(0, 0, 7, 3, 0xFFFFFFFFu);
  EXPECT_EQ(Frame().pixels, std::vector<uint32_t>(5, 0xFF000000u));
  DeleteImageHandle(handle);
}

}  // namespace
}  // namespace orvo::platform
