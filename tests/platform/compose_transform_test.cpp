// Rotated and four-corner drawing, against the reference of
// compose_reference.h, plus exact cases that must move pixels unfiltered.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "platform/compose_reference.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

using namespace reference;

// Compares rotated and four-corner image draws with frames worked out in double precision. A shape
// case goes through ExpectAll, which draws it under a range of blends and passes the same shape to
// a reference function; that function maps frame pixel centres back into the image, and AddPixel
// turns the samples it finds into an expected value and tolerance. Further tests compare one kind
// of draw with another byte for byte. The frame and the blend settings are shared state, so the
// frame is reset and the blend applied before a draw is compared, and ResetBlend follows once the
// comparisons are done.
constexpr int kFrameW = 37;
constexpr int kFrameH = 29;
constexpr int kImageW = 23;
constexpr int kImageH = 13;
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Built on the first call and then kept, so ResetFrame and the reference functions start from
// identical pixels.
const std::vector<uint32_t>& TheFrame() {
  static const std::vector<uint32_t> frame = RandomFrame(kFrameW, kFrameH, 21);
  return frame;
}

const SoftImage& TheImage() {
  static const SoftImage image = RandomImage(kImageW, kImageH, 22);
  return image;
}

// The size is set first so that the pixels copied in match it. SharedEdgesAreDrawnOnce leaves a 20
// by 20 frame behind, which this turns back into 37 by 29.
void ResetFrame() {
  SetFrameSize(kFrameW, kFrameH);
  AssignPixels(&Frame().pixels, TheFrame());
}

// Where a reference pixel lies relative to a shape: inside, outside, or so
// close to its boundary that either answer is right.
namespace Where {
enum : int { Outside, Inside, Boundary };
}

// One frame pixel of the reference: `hits` samples blended in order.
struct Hit {
  // Packed pixel with its alpha in the top byte, which AddPixel reads only when the draw uses
  // alpha.
  uint32_t sample;
  bool nearHalf;
};

// Each hit is blended onto the result of the one before, so a pixel covered by two triangles is
// blended twice. In the BowTie case the centre of pixel (17, 22) lies in both.
void AddPixel(Expected& e, size_t i, const std::vector<Hit>& hits, bool boundary, bool useAlpha,
              const Blend& b) {
  // This comes before the hits are looked at: one uncertain edge makes the whole pixel uncertain,
  // even when another triangle surely covers it.
  if (boundary) {
    e.tolerance[i] = Tolerance::Any;
    return;
  }
  // A pixel without hits keeps the entry that Unchanged gave it.
  if (hits.empty()) return;
  uint32_t value = e.pixels[i];
  // One level of rounding is allowed for each blend and one more for each sample near a rounding
  // boundary, so two hits with one near half give 3.
  int tolerance = int(hits.size());
  for (const Hit& h : hits) {
    value = Pixel(value, h.sample, useAlpha ? Byte(h.sample, 3) : 255.0, useAlpha, b);
    if (h.nearHalf) tolerance += 1;
  }
  e.pixels[i] = value;
  e.tolerance[i] = tolerance;
}

// The shape travels as an untyped pointer so that rotated and quad cases can share this loop. Both
// callbacks cast it back, so they must expect the same case type.
void ExpectAll(const std::string& what, bool (*draw)(const void*, int, bool), const void* shape,
               Expected (*reference)(const void*, const SoftImage&, bool, const Blend&)) {
  SoftImage withAlpha = TheImage();
  SoftImage withoutAlpha = withAlpha;
  // Only the flag changes. The alpha bytes stay in the pixels, so a draw that wrongly read them
  // would differ from the reference.
  withoutAlpha.hasAlpha = false;
  for (const SoftImage* image : {&withAlpha, &withoutAlpha}) {
    int handle = MakeImageHandleFrom(*image);
    ASSERT_GE(handle, 0);
    for (const Blend& b : SomeBlends()) {
      for (bool transparent : {true, false}) {
        // A draw blends onto what the frame already holds, so each combination has to start from
        // the original pixels.
        ResetFrame();
        Apply(b);
        ASSERT_TRUE(draw(shape, handle, transparent));
        // Alpha counts only when the draw asks for it and the image has it. For the image without
        // alpha, both values of transparent therefore lead to the same useAlpha.
        ExpectFrame(reference(shape, *image, transparent && image->hasAlpha, b),
                    what + ": " + Describe(b) + (transparent ? " transparent" : " opaque") +
                        (image->hasAlpha ? " with alpha" : " without alpha"));
      }
    }
    DeleteImageHandle(handle);
  }
  ResetBlend();
}

// ---- Rotated and scaled ----

struct RotateCase {
  const char* name;
  int cx, cy;
  double scale;
  double angle;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the case.
void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.name; }

bool DrawRotated(const void* shape, int handle, bool transparent) {
  const RotateCase& c = *static_cast<const RotateCase*>(shape);
  return DrawImageRotated(c.cx, c.cy, c.scale, c.angle, handle, transparent);
}

// Position in [0, size) with a margin for the reference's own rounding.
int Classify(double p, int size) {
  // The margin is in image pixels. With size 23, a position of 22.99999995 counts as Boundary and
  // 23.1 as Outside.
  constexpr double kEps = 1e-7;
  if (std::abs(p) < kEps || std::abs(p - size) < kEps) return Where::Boundary;
  return p > 0 && p < size ? Where::Inside : Where::Outside;
}

// Works backwards: each frame pixel centre is turned by the opposite angle and divided by the
// scale to find its image position, so no frame pixel is missed or visited twice.
Expected RotatedReference(const void* shape, const SoftImage& image, bool useAlpha,
                          const Blend& b) {
  const RotateCase& c = *static_cast<const RotateCase*>(shape);
  Expected e = Unchanged(TheFrame(), kFrameW);
  // These inputs must leave the frame untouched, while ExpectAll still requires the draw to return
  // true. The limit is on the absolute scale, so -1 is drawn and 1e-7 is not.
  if (!std::isfinite(c.scale) || !std::isfinite(c.angle) || std::abs(c.scale) < 1e-6) return e;
  // The halves are integer divisions made before the conversion: 23 by 13 gives 11 and 6, so the
  // image turns about a pixel corner and not about its exact middle at 11.5, 6.5.
  const double hw = image.width / 2, hh = image.height / 2;
  for (int y = 0; y < kFrameH; ++y) {
    for (int x = 0; x < kFrameW; ++x) {
      // Adding 0.5 takes the pixel centre. The arithmetic is in doubles, so a centre at INT_MAX or
      // INT_MIN does not overflow.
      double dx = x + 0.5 - double(c.cx);
      double dy = y + 0.5 - double(c.cy);
      // With angle 0, scale 1 and cx 18, frame column 18 gives dx 0.5 and u 11.5, the centre of
      // image column 11. A negative scale flips both axes, which amounts to a further half turn.
      double u = hw + (std::cos(c.angle) * dx + std::sin(c.angle) * dy) / c.scale;
      double v = hh + (-std::sin(c.angle) * dx + std::cos(c.angle) * dy) / c.scale;
      int wu = Classify(u, image.width);
      int wv = Classify(v, image.height);
      // Lying on the line of one image edge matters only if the other axis is not clearly outside.
      // Without that condition, pixels far from the image but in line with an edge would be
      // accepted with any value.
      bool boundary = (wu == Where::Boundary && wv != Where::Outside) ||
                      (wv == Where::Boundary && wu != Where::Outside);
      std::vector<Hit> hits;
      if (wu == Where::Inside && wv == Where::Inside) {
        Hit h{0, false};
        h.sample = Sample(image, useAlpha, u, v, &h.nearHalf);
        hits.push_back(h);
      }
      AddPixel(e, size_t(y) * kFrameW + x, hits, boundary, useAlpha, b);
    }
  }
  return e;
}

class RotatedDrawTest : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotatedDrawTest, MatchesTheReference) {
  ExpectAll(GetParam().name, DrawRotated, &GetParam(), RotatedReference);
}

// HugeScale maps the whole frame to almost exactly (11, 6), so one image position fills it. The
// zero, tiny, infinite and NaN cases must draw nothing.
const RotateCase kRotateCases[] = {
    {"Identity", 18, 14, 1, 0},
    {"QuarterTurn", 18, 14, 1, 64 * kPi / 128},
    {"HalfTurn", 18, 14, 1, kPi},
    {"ThreeQuarterTurn", 18, 14, 1, 192 * kPi / 128},
    {"EngineStep", 18, 14, 1, 10 * kPi / 128},
    {"Backwards", 18, 14, 1, -1.1},
    {"ManyTurns", 18, 14, 1, 14 * kPi + 0.5},
    {"Double", 18, 14, 2, 0.3},
    {"DoubleUnturned", 18, 14, 2, 0},
    {"Half", 18, 14, 0.5, 0.7},
    {"HalfQuarterTurn", 18, 14, 0.5, kPi / 2},
    {"Uneven", 17, 13, 0.37, 2.0},
    {"NegativeScale", 18, 14, -1, 0.4},
    {"ClippedTopLeft", -3, -2, 1.5, 0.9},
    {"ClippedBottomRight", 36, 28, 1.2, -0.4},
    {"OffTheFrame", 200, 14, 1, 0.5},
    {"HugeCentre", INT_MAX, INT_MIN, 1, 0.5},
    {"HugeScale", 18, 14, 1e12, 0.3},
    {"TinyScale", 18, 14, 1e-7, 0.3},
    {"ZeroScale", 18, 14, 0, 0.3},
    {"NaNScale", 18, 14, kNaN, 0.3},
    {"InfiniteScale", 18, 14, kInf, 0.3},
    {"NaNAngle", 18, 14, 1, kNaN},
    {"InfiniteAngle", 18, 14, 1, -kInf},
};

// GoogleTest builds test names from these, so each case name must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, RotatedDrawTest, ::testing::ValuesIn(kRotateCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Where picture pixel (px, py) lands after k quarter turns about (cx, cy).
void QuarterTurn(int k, int cx, int cy, int px, int py, int* x, int* y) {
  // Uses the same integer halves as the reference. Pixel (0, 0) starts at (-10.5, -5.5); one turn
  // makes it (5.5, -10.5), which about (20, 12) is frame pixel (25, 1). The offsets always end in
  // .5, so the floor is never near a step.
  double du = px + 0.5 - kImageW / 2, dv = py + 0.5 - kImageH / 2;
  for (int i = 0; i < k; ++i) {
    double t = du;
    du = -dv;
    dv = t;
  }
  *x = int(std::floor(cx + du));
  *y = int(std::floor(cy + dv));
}

// Quarter turns at scale 1 move each pixel whole: the frame must equal one
// made of single-pixel plain draws, for every blend.
TEST(RotatedDrawTest, QuarterTurnsMovePixelsUnfiltered) {
  int handle = MakeImageHandleFrom(TheImage());
  for (int k = 0; k < 4; ++k) {
    for (const Blend& b : SomeBlends()) {
      Apply(b);
      ResetFrame();
      for (int py = 0; py < kImageH; ++py) {
        for (int px = 0; px < kImageW; ++px) {
          int x, y;
          QuarterTurn(k, 20, 12, px, py, &x, &y);
          // Each image pixel has its own target inside the frame, so each target is blended once,
          // as in the rotated draw.
          DrawImageRect(x, y, px, py, 1, 1, handle, true);
        }
      }
      // Copied because the next reset overwrites the frame.
      std::vector<uint32_t> expected = PixelsCopy(Frame().pixels);
      ResetFrame();
      // In doubles the cosine of kPi / 2 is about 6e-17 and not 0, yet the comparison below allows
      // no difference at all.
      DrawImageRotated(20, 12, 1, k * kPi / 2, handle, true);
      EXPECT_EQ(Frame().pixels, expected) << k << " quarter turns, " << Describe(b);
    }
  }
  DeleteImageHandle(handle);
  ResetBlend();
}

TEST(RotatedDrawTest, UnknownHandleFails) {
  EXPECT_FALSE(DrawImageRotated(0, 0, 1, 0, -1, true));
  int handle = MakeImageHandleFrom(TheImage());
  DeleteImageHandle(handle);
  // A handle that was valid once must fail after deletion, just as -1 does.
  EXPECT_FALSE(DrawImageRotated(0, 0, 1, 0, handle, true));
}

// ---- Four-corner deformed ----

struct QuadCase {
  const char* name;
  int c[8];  // top-left, top-right, bottom-right, bottom-left: x, y each
};

void PrintTo(const QuadCase& c, std::ostream* os) { *os << c.name; }

bool DrawQuad(const void* shape, int handle, bool transparent) {
  const int* c = static_cast<const QuadCase*>(shape)->c;
  return DrawImageQuad(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], handle, transparent);
}

// A triangle corner: x and y in the frame, u and v in the image.
struct RefPoint {
  double x, y, u, v;
};

// Where the pixel centre (px, py) lies in triangle t, and its picture
// position (barycentric, in doubles) when inside.
int InTriangle(const RefPoint t[3], double px, double py, double* u, double* v) {
  // Returns twice the signed area of a, b and the pixel centre. The scale is the size of the two
  // products before they cancel, which bounds the rounding error of their difference.
  auto edge = [&](const RefPoint& a, const RefPoint& b, double* scale) {
    double p = (b.x - a.x) * (py - a.y);
    double q = (b.y - a.y) * (px - a.x);
    *scale = std::abs(p) + std::abs(q);
    return p - q;
  };
  double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
  // A collapsed triangle covers nothing, and its weights could not be normalised.
  if (area == 0) return Where::Outside;
  // Makes the weights positive inside for either winding, so mirrored quads need no case of their
  // own.
  double sign = area > 0 ? 1 : -1;
  double e[3], s[3];
  e[0] = sign * edge(t[1], t[2], &s[0]);  // weight of corner 0
  e[1] = sign * edge(t[2], t[0], &s[1]);
  e[2] = sign * edge(t[0], t[1], &s[2]);
  bool boundary = false;
  for (int k = 0; k < 3; ++k) {
    // The margin grows with the products. Corners near 1e9 give products near 1e18, where
    // neighbouring doubles are more than 100 apart, so a fixed small margin would be useless.
    double eps = 1e-12 * s[k];
    // One edge that clearly excludes the point settles it, even if an earlier edge was a near
    // miss. Boundary can therefore be returned only after all three edges are checked.
    if (e[k] < -eps) return Where::Outside;
    if (e[k] <= eps) boundary = true;
  }
  if (boundary) return Where::Boundary;
  // All three weights are positive here, so the sum is not zero. The outputs are written only on
  // this path, and callers may read them only for Inside.
  double total = e[0] + e[1] + e[2];
  *u = (e[0] * t[0].u + e[1] * t[1].u + e[2] * t[2].u) / total;
  *v = (e[0] * t[0].v + e[1] * t[1].v + e[2] * t[2].v) / total;
  return Where::Inside;
}

Expected QuadReference(const void* shape, const SoftImage& image, bool useAlpha, const Blend& b) {
  const int* c = static_cast<const QuadCase*>(shape)->c;
  const double w = image.width, h = image.height;
  // Corners carry the outer edges of the image, 0 to w and 0 to h, and not the centres of its
  // outermost pixels.
  const RefPoint tl{double(c[0]), double(c[1]), 0, 0}, tr{double(c[2]), double(c[3]), w, 0};
  const RefPoint br{double(c[4]), double(c[5]), w, h}, bl{double(c[6]), double(c[7]), 0, h};
  // Both triangles share the diagonal from top-right to bottom-left. Another split would change
  // the image positions in quads that are not parallelograms.
  const RefPoint triangles[2][3] = {{tl, tr, bl}, {tr, br, bl}};
  Expected e = Unchanged(TheFrame(), kFrameW);
  for (int y = 0; y < kFrameH; ++y) {
    for (int x = 0; x < kFrameW; ++x) {
      std::vector<Hit> hits;
      bool boundary = false;
      for (const auto& t : triangles) {
        double u, v;
        int where = InTriangle(t, x + 0.5, y + 0.5, &u, &v);
        // A centre on the shared diagonal also lands here. In WithinOnePixel the centre (10.5,
        // 10.5) lies on it, so that pixel may take any value; the exact tests below check that the
        // diagonal is drawn once.
        if (where == Where::Boundary) boundary = true;
        if (where == Where::Inside) {
          Hit hit{0, false};
          hit.sample = Sample(image, useAlpha, u, v, &hit.nearHalf);
          hits.push_back(hit);
        }
      }
      AddPixel(e, size_t(y) * kFrameW + x, hits, boundary, useAlpha, b);
    }
  }
  return e;
}

class QuadDrawTest : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadDrawTest, MatchesTheReference) {
  ExpectAll(GetParam().name, DrawQuad, &GetParam(), QuadReference);
}

// Twice this value still fits in an int, so HugeSquare has sides an int can hold, while the sides
// of ExtremeCorners do not fit.
constexpr int kBig = 1000000000;

// AllOnALine, OnePoint and ThinSliver consist of two triangles without area, so the frame must
// stay as it was. TwoCornersTogether loses only its second triangle.
const QuadCase kQuadCases[] = {
    {"Unchanged", {5, 7, 5 + kImageW, 7, 5 + kImageW, 7 + kImageH, 5, 7 + kImageH}},
    {"Doubled", {-4, -3, 42, -3, 42, 23, -4, 23}},
    {"Trapezoid", {8, 3, 30, 6, 28, 24, 4, 20}},
    {"MirroredLeftRight", {28, 4, 6, 4, 6, 20, 28, 20}},
    {"UpsideDown", {6, 20, 28, 20, 28, 4, 6, 4}},
    {"HalfTurnCorners", {28, 20, 6, 20, 6, 4, 28, 4}},
    {"Slanted", {10, 2, 34, 9, 27, 27, 3, 20}},
    {"BowTie", {5, 5, 30, 25, 30, 5, 5, 25}},
    {"Concave", {3, 3, 33, 3, 18, 10, 3, 26}},
    {"AllOnALine", {0, 0, 10, 10, 20, 20, 30, 30}},
    {"OnePoint", {9, 9, 9, 9, 9, 9, 9, 9}},
    {"TwoCornersTogether", {4, 4, 30, 4, 30, 4, 4, 25}},
    {"WithinOnePixel", {10, 10, 11, 10, 11, 11, 10, 11}},
    {"ThinSliver", {2, 14, 35, 15, 35, 15, 2, 14}},
    {"ClippedEverySide", {-20, -15, 60, -10, 55, 45, -25, 40}},
    {"FarAway", {100, 100, 200, 100, 200, 200, 100, 200}},
    {"HugeSquare", {-kBig, -kBig, kBig, -kBig, kBig, kBig, -kBig, kBig}},
    {"ExtremeCorners", {INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN, INT_MAX}},
    {"ExtremeSliver", {INT_MIN, 3, INT_MAX, 20, INT_MAX, 21, INT_MIN, 4}},
};

INSTANTIATE_TEST_SUITE_P(Cases, QuadDrawTest, ::testing::ValuesIn(kQuadCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Returns a copy, so two results can be compared in one expression although both draws use the
// same frame. The plain function pointer accepts only lambdas without captures.
std::vector<uint32_t> FrameAfter(void (*draw)(int handle), int handle, const Blend& b) {
  Apply(b);
  ResetFrame();
  draw(handle);
  return PixelsCopy(Frame().pixels);
}

// The picture's own rectangle draws as a plain draw, byte for byte: the
// diagonal shared by the two triangles is drawn once.
TEST(QuadDrawTest, OwnRectangleEqualsAPlainDraw) {
  int handle = MakeImageHandleFrom(TheImage());
  for (const Blend& b : SomeBlends()) {
    auto quad = [](int h) {
      DrawImageQuad(6, 8, 6 + kImageW, 8, 6 + kImageW, 8 + kImageH, 6, 8 + kImageH, h, true);
    };
    auto plain = [](int h) { DrawImage(6, 8, h, true); };
    EXPECT_EQ(FrameAfter(quad, handle, b), FrameAfter(plain, handle, b)) << Describe(b);
  }
  DeleteImageHandle(handle);
  ResetBlend();
}

// Corners of the picture turned by quarter turns give the rotated draw.
TEST(QuadDrawTest, QuarterTurnedCornersEqualTheRotatedDraw) {
  int handle = MakeImageHandleFrom(TheImage());
  // The same integer halves as in the rotated draw, so the turned corners fall on whole
  // coordinates.
  const int cx = 19, cy = 13, hw = kImageW / 2, hh = kImageH / 2;
  for (int k = 0; k < 4; ++k) {
    int corners[8];
    // Offsets from the centre in the corner order of the quad: x is -11, 12, 12, -11 and y is -6,
    // -6, 7, 7.
    const int du[4] = {-hw, kImageW - hw, kImageW - hw, -hw};
    const int dv[4] = {-hh, -hh, kImageH - hh, kImageH - hh};
    for (int i = 0; i < 4; ++i) {
      int u = du[i], v = dv[i];
      // Each pass maps (u, v) to (-v, u). After one turn the first corner goes from (-11, -6) to
      // (6, -11), which is (25, 2) in the frame.
      for (int t = 0; t < k; ++t) {
        int old = u;
        u = -v;
        v = old;
      }
      corners[2 * i] = cx + u;
      corners[2 * i + 1] = cy + v;
    }
    for (const Blend& b : SomeBlends()) {
      Apply(b);
      ResetFrame();
      DrawImageRotated(cx, cy, 1, k * kPi / 2, handle, true);
      std::vector<uint32_t> rotated = PixelsCopy(Frame().pixels);
      ResetFrame();
      DrawImageQuad(corners[0], corners[1], corners[2], corners[3], corners[4], corners[5],
                    corners[6], corners[7], handle, true);
      EXPECT_EQ(Frame().pixels, rotated) << k << " quarter turns, " << Describe(b);
    }
  }
  DeleteImageHandle(handle);
  ResetBlend();
}

// Two quads sharing a slanted edge, drawn at half strength over black: every
// pixel of their union is blended exactly once.
TEST(QuadDrawTest, SharedEdgesAreDrawnOnce) {
  SoftImage white;
  white.width = 5;
  white.height = 3;
  white.hasAlpha = false;
  // With a single colour, filtering cannot change a sample, so only the number of blends per pixel
  // shows in the result.
  white.pixels.assign(15, 0xFFFFFFFFu);
  int handle = MakeImageHandleFrom(white);
  SetFrameSize(20, 20);
  SetDrawBlend(BlendMode::Alpha, 128);
  // Each pair is the x of the shared edge at the top and at the bottom of the frame.
  const int slants[][2] = {{10, 5}, {7, 13}, {3, 17}, {10, 10}};
  for (const auto& s : slants) {
    ClearFrame();
    DrawImageQuad(0, 0, s[0], 0, s[1], 20, 0, 20, handle, false);
    DrawImageQuad(s[0], 0, 20, 0, 20, 20, s[1], 20, handle, false);
    // White at 128 over black gives 0x80 after one blend. A gap would leave 0x00 and a second
    // blend about 0xC0, so this also checks the diagonal inside each quad.
    EXPECT_EQ(Frame().pixels, std::vector<uint32_t>(400, 0xFF808080u))
        << "shared edge " << s[0] << ",0 - " << s[1] << ",20";
  }
  DeleteImageHandle(handle);
  ResetBlend();
}

TEST(QuadDrawTest, UnknownHandleFails) {
  EXPECT_FALSE(DrawImageQuad(0, 0, 1, 0, 1, 1, 0, 1, -1, true));
}

}  // namespace
}  // namespace orvo::platform
