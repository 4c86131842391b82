// Drawing through rule images, against the reference of compose_reference.h.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/compose_reference.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

using namespace reference;

// At the usual position (5, 7) the 23 x 13 picture ends before column 28 and row 20, so untouched
// frame pixels surround it on every side and a stray write shows up as a difference.
constexpr int kFrameW = 37;
constexpr int kFrameH = 29;
constexpr int kImageW = 23;
constexpr int kImageH = 13;

// Built once from a fixed seed, so the frame a draw starts from and the one the reference blends
// onto are the same pixels.
const std::vector<uint32_t>& TheFrame() {
  static const std::vector<uint32_t> frame = RandomFrame(kFrameW, kFrameH, 3);
  return frame;
}

// Drawing blends into what the frame already holds, so this must run before each draw that is
// compared with Reference.
void ResetFrame() {
  SetFrameSize(kFrameW, kFrameH);
  AssignPixels(&Frame().pixels, TheFrame());
}

// A rule of random greys, some of them the extremes.
SoftImage GreyRule(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  SoftImage rule;
  rule.width = width;
  rule.height = height;
  rule.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t& p : rule.pixels) {
    // About one value in eight is forced to 0 or 255, so that the fully hidden and fully shown
    // ends turn up even in a small rule.
    uint32_t g = rng() % 8 == 0 ? (rng() % 2 ? 255 : 0) : rng() & 0xFF;
    // The multiplication copies the grey into all three colour bytes: 0x40 becomes 0x404040.
    p = (rng() & 0xFF000000u) | g * 0x010101u;  // alpha is noise: rules ignore it
  }
  return rule;
}

// The weights add up to 256, so a grey comes back as itself. Pure red gives 255 * 77 / 256 = 76.7,
// rounded to 77, and pure blue 28.9, rounded to 29.
uint8_t Luma(uint32_t p) {
  return static_cast<uint8_t>(
      std::lround((Byte(p, 2) * 77 + Byte(p, 1) * 150 + Byte(p, 0) * 29) / 256.0));
}

struct RuleCase {
  const char* name;
  // Frame position of the picture's top-left corner; it may be negative or far outside.
  int x, y;
  int ruleW, ruleH;  // the rule's size; the picture is kImageW x kImageH
  // Threshold and range are passed on as they stand, outside 0..255 in some cases, and Reference
  // clamps them for itself.
  int threshold;
  int range;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Starts with every pixel marked as unchanged and replaces only those where the picture meets the
// frame, so a draw that spills outside the picture fails exactly, with no tolerance.
Expected Reference(const RuleCase& rc, const SoftImage& image, const SoftImage& rule,
                   bool transparent, const Blend& b) {
  Expected e = Unchanged(TheFrame(), kFrameW);
  int t = std::clamp(rc.threshold, 0, 255);
  // The lower bound is 1, not 0, because the range is a divisor below. Ranges of 0 and -3
  // therefore both act as the hard edge of range 1.
  int n = std::clamp(rc.range, 1, 255);
  bool useAlpha = transparent && image.hasAlpha;
  for (int py = 0; py < kImageH; ++py) {
    for (int px = 0; px < kImageW; ++px) {
      // Widened before adding: INT_MAX - 3 plus a column of 4 or more does not fit an int.
      int64_t fx = int64_t(rc.x) + px;
      int64_t fy = int64_t(rc.y) + py;
      if (fx < 0 || fx >= kFrameW || fy < 0 || fy >= kFrameH) continue;
      // The rule is stretched over the picture by nearest lookup, rounding down. With a rule 7
      // wide, picture columns 0 to 3 read rule column 0, column 4 reads 28 / 23 = 1, and the last
      // column, 22, reads 154 / 23 = 6.
      int r = Luma(rule.at(px * rule.width / kImageW, py * rule.height / kImageH));
      // A value equal to the threshold is hidden. With threshold 100 and range 64, a rule value of
      // 132 gives 32 * 255 / 64 = 127.5, rounded to 128, and 164 or more gives 255.
      double coverage = r > t ? std::min(255.0, std::round((r - t) * 255.0 / n)) : 0.0;
      uint32_t src = image.at(px, py);
      // The pixel's own alpha scales the coverage and the product is rounded to a byte before
      // blending: alpha 128 at coverage 128 gives 64. An opaque draw uses the coverage alone.
      double alpha = useAlpha ? double(std::lround(Byte(src, 3) * coverage / 255.0)) : coverage;
      size_t i = size_t(fy) * kFrameW + size_t(fx);
      // The keyed argument is true even for an opaque draw, because a pixel the rule hides must
      // keep the frame's colour in None mode too.
      e.pixels[i] = Pixel(TheFrame()[i], src, alpha, true, b);
      // One unit a colour byte leaves room for the compositor to round differently from this
      // floating-point formula.
      e.tolerance[i] = 1;
    }
  }
  return e;
}

// Only the TEST_P below uses this class. The plain TESTs share its name as a suite name but do not
// derive from it.
class RuleDrawTest : public ::testing::TestWithParam<RuleCase> {};

// Each case is drawn 36 times: two pictures, nine blend settings, and transparent or opaque. The
// rule handle is made once and serves all of these draws.
TEST_P(RuleDrawTest, MatchesTheReference) {
  const RuleCase& rc = GetParam();
  SoftImage withAlpha = RandomImage(kImageW, kImageH, 5);
  // Both pictures hold the same bytes, alpha included, and differ only in the flag, so the second
  // one shows that stored alpha is ignored when hasAlpha is false.
  SoftImage withoutAlpha = withAlpha;
  withoutAlpha.hasAlpha = false;
  SoftImage rule = GreyRule(rc.ruleW, rc.ruleH, 9);
  int ruleHandle = MakeRuleHandleFrom(rule);
  ASSERT_GE(ruleHandle, 0);
  for (const SoftImage* image : {&withAlpha, &withoutAlpha}) {
    int handle = MakeImageHandleFrom(*image);
    ASSERT_GE(handle, 0);
    for (const Blend& b : SomeBlends()) {
      for (bool transparent : {true, false}) {
        ResetFrame();
        Apply(b);
        // The draw must report success even when the picture misses the frame entirely; failure is
        // for bad handles.
        ASSERT_TRUE(DrawImageThroughRule(rc.x, rc.y, handle, ruleHandle, rc.threshold, rc.range,
                                         transparent));
        ExpectFrame(Reference(rc, *image, rule, transparent, b),
                    Describe(b) + (transparent ? " transparent" : " opaque") +
                        (image->hasAlpha ? " with alpha" : " without alpha"));
      }
    }
    DeleteImageHandle(handle);
  }
  DeleteRuleHandle(ruleHandle);
  // Blend and brightness are global drawing state and would carry over into the next test.
  ResetBlend();
}

// The position cases leave a known part visible: (-9, -6) keeps a 14 x 7 corner, (25, 20) keeps 12
// x 9, and x = 37 is the first column past the frame.
const RuleCase kRuleCases[] = {
    {"HardEdgeMiddle", 5, 7, kImageW, kImageH, 128, 1},
    {"HardEdgeThresholdZero", 5, 7, kImageW, kImageH, 0, 1},
    {"HardEdgeThresholdFull", 5, 7, kImageW, kImageH, 255, 1},
    {"SoftEdgeStart", 5, 7, kImageW, kImageH, 0, 64},
    {"SoftEdgeMiddle", 5, 7, kImageW, kImageH, 100, 64},
    {"SoftEdgeLate", 5, 7, kImageW, kImageH, 230, 64},
    {"WidestEdge", 5, 7, kImageW, kImageH, 40, 255},
    {"RangeZeroIsHard", 5, 7, kImageW, kImageH, 90, 0},
    {"NegativeRangeIsHard", 5, 7, kImageW, kImageH, 90, -3},
    {"RangeAboveFullClamps", 5, 7, kImageW, kImageH, 10, 1000},
    {"ThresholdBelowZeroClamps", 5, 7, kImageW, kImageH, -20, 64},
    {"ThresholdAboveFullClamps", 5, 7, kImageW, kImageH, 300, 1},
    {"SmallRuleStretched", 5, 7, 7, 5, 100, 64},
    {"LargerRuleShrunk", 5, 7, 50, 31, 100, 64},
    {"OneByOneRule", 5, 7, 1, 1, 100, 64},
    {"ClippedTopLeft", -9, -6, kImageW, kImageH, 60, 64},
    {"ClippedBottomRight", 25, 20, 7, 5, 60, 1},
    {"FullyOutside", 37, 0, kImageW, kImageH, 60, 64},
    {"HugeCoordinates", INT_MAX - 3, INT_MIN + 3, kImageW, kImageH, 60, 64},
};

// The case name becomes part of the test name, so names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RuleDrawTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Rules of blocks, as generated patterns are: stretches of one value long
// enough to be drawn whole (all hidden, all shown, or at one mid coverage)
// among short ones and ramps, on a picture wide enough for several of them.
TEST(RuleDrawTest, BlockRulesMatchTheReference) {
  constexpr int kWide = 150;
  constexpr int kRows = 6;
  SoftImage rule;
  rule.width = kWide;
  rule.height = kRows;
  rule.pixels.resize(kWide * kRows);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kWide; ++x) {
      // Blocks are 5, 18 or 31 pixels long depending on the row, and 7 * y shifts where they
      // start. In row 1 the first block ends after x = 10, since (11 + 7) / 18 is 1.
      const int block = (x + 7 * y) / (5 + 13 * (y % 3));
      // The last row is a ramp from 0 to 253. Elsewhere neighbouring blocks differ by 37, wrapping
      // at 256, so block 7 has grey 3.
      const uint32_t grey =
          y == 5 ? static_cast<uint32_t>(x * 255 / kWide) : static_cast<uint32_t>(block * 37 % 256);
      rule.at(x, y) = 0xFF000000u | grey * 0x010101u;
    }
  }
  // The rule has the picture's size, so rule pixel i belongs to picture pixel i and the check
  // below needs no scaling.
  const int ruleHandle = MakeRuleHandleFrom(rule);
  SoftImage withAlpha = RandomImage(kWide, kRows, 15);
  SoftImage withoutAlpha = withAlpha;
  withoutAlpha.hasAlpha = false;
  const std::vector<uint32_t> start = RandomFrame(kWide, kRows, 16);
  for (const SoftImage* image : {&withAlpha, &withoutAlpha}) {
    const int handle = MakeImageHandleFrom(*image);
    // Threshold 37 equals the grey of block 1, which must stay hidden. With threshold 0 and range
    // 255 the coverage is the rule value itself.
    for (auto [threshold, range] : {std::pair{100, 64}, {37, 1}, {0, 255}, {200, 20}}) {
      for (const Blend& b : SomeBlends()) {
        for (bool transparent : {true, false}) {
          SetFrameSize(kWide, kRows);
          AssignPixels(&Frame().pixels, start);
          Apply(b);
          ASSERT_TRUE(
              DrawImageThroughRule(0, 0, handle, ruleHandle, threshold, range, transparent));
          Expected e = Unchanged(start, kWide);
          for (size_t i = 0; i < start.size(); ++i) {
            const int r = Luma(rule.pixels[i]);
            const double coverage =
                r > threshold ? std::min(255.0, std::round((r - threshold) * 255.0 / range)) : 0.0;
            const uint32_t src = image->pixels[i];
            const double alpha = transparent && image->hasAlpha
                                     ? double(std::lround(Byte(src, 3) * coverage / 255.0))
                                     : coverage;
            e.pixels[i] = Pixel(start[i], src, alpha, true, b);
            e.tolerance[i] = 1;
          }
          ExpectFrame(e, Describe(b) + " threshold " + std::to_string(threshold) + " range " +
                             std::to_string(range) + (transparent ? " transparent" : " opaque") +
                             (image->hasAlpha ? " with alpha" : " without alpha"));
        }
      }
    }
    DeleteImageHandle(handle);
  }
  DeleteRuleHandle(ruleHandle);
  ResetBlend();
}

// A left-to-right ramp: as the threshold rises the picture goes from the
// dark (left) side first, and the soft edge spans `range` rule values.
TEST(RuleDrawTest, PictureVanishesWhereTheRuleIsDarkestFirst) {
  SetFrameSize(256, 1);
  int soft = CreatePalettedSoftImage(256, 1);
  // Column x gets index x, and the checks read it as rule value x, so they count on a new paletted
  // image having a grey ramp as its palette.
  for (int x = 0; x < 256; ++x) GetSoftImage(soft)->indices[x] = static_cast<uint8_t>(x);
  int rule = MakeRuleHandle(soft);
  DeleteSoftImage(soft);  // the rule keeps its own values
  SoftImage white;
  white.width = 256;
  white.height = 1;
  white.hasAlpha = false;
  white.pixels.assign(256, 0xFFFFFFFFu);
  int picture = MakeImageHandleFrom(white);
  ResetBlend();
  ClearFrame();
  ASSERT_TRUE(DrawImageThroughRule(0, 0, picture, rule, 100, 1, false));
  EXPECT_EQ(Frame().at(100, 0), 0xFF000000u);
  EXPECT_EQ(Frame().at(101, 0), 0xFFFFFFFFu);
  ClearFrame();
  ASSERT_TRUE(DrawImageThroughRule(0, 0, picture, rule, 100, 64, false));
  EXPECT_EQ(Frame().at(100, 0), 0xFF000000u);
  // The coverage here is 128, so white over black gives 0x80 in each colour byte.
  EXPECT_EQ(Frame().at(132, 0), 0xFF808080u);  // half way up the edge
  EXPECT_EQ(Frame().at(164, 0), 0xFFFFFFFFu);
  ClearFrame();
  ASSERT_TRUE(DrawImageThroughRule(0, 0, picture, rule, 255, 1, false));
  EXPECT_EQ(Frame().pixels, std::vector<uint32_t>(256, 0xFF000000u));
  ClearFrame();
  ASSERT_TRUE(DrawImageThroughRule(0, 0, picture, rule, 0, 1, false));
  EXPECT_EQ(Frame().at(0, 0), 0xFF000000u);  // only values above the threshold show
  EXPECT_EQ(Frame().at(1, 0), 0xFFFFFFFFu);
  DeleteRuleHandle(rule);
  DeleteImageHandle(picture);
}

TEST(RuleDrawTest, RuleValuesComeFromTheColourNotAlpha) {
  SoftImage paletted;
  paletted.width = 3;
  paletted.height = 1;
  paletted.paletted = true;
  paletted.indices = {0, 1, 2};
  paletted.palette[0] = 0x00FFFFFFu;  // white at alpha 0: still 255
  paletted.palette[1] = 0xFFFF0000u;  // pure red: luma 77
  paletted.palette[2] = 0xFF0000FFu;  // pure blue: luma 29
  int rule = MakeRuleHandleFrom(paletted);
  ASSERT_GE(rule, 0);
  SoftImage white;
  white.width = 3;
  white.height = 1;
  white.pixels.assign(3, 0xFFFFFFFFu);
  int picture = MakeImageHandleFrom(white);
  SetFrameSize(3, 1);
  ResetBlend();
  // The rule values are 255, 77 and 29. Threshold 28 shows all three, 29 already hides the blue
  // one, and 77 leaves only the white one.
  for (auto [threshold, shown] : {std::pair{28, 3}, {29, 2}, {76, 2}, {77, 1}, {254, 1}}) {
    ClearFrame();
    DrawImageThroughRule(0, 0, picture, rule, threshold, 1, true);
    int count = 0;
    // Range 1 makes the coverage either 0 or 255, so a pixel is wholly black or wholly white and
    // counting exact white is enough.
    for (uint32_t p : Frame().pixels) count += p == 0xFFFFFFFFu;
    EXPECT_EQ(count, shown) << "threshold " << threshold;
  }
  DeleteRuleHandle(rule);
  DeleteImageHandle(picture);
}

TEST(RuleDrawTest, HandlesAndBadImages) {
  SoftImage image = RandomImage(4, 4, 1);
  int picture = MakeImageHandleFrom(image);
  int rule = MakeRuleHandleFrom(image);
  int width = 0, height = 0;
  EXPECT_TRUE(RuleHandleSize(rule, &width, &height));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 4);
  EXPECT_FALSE(DrawImageThroughRule(0, 0, -1, rule, 0, 1, true));
  EXPECT_FALSE(DrawImageThroughRule(0, 0, picture, -1, 0, 1, true));
  DeleteRuleHandle(rule);
  // A deleted handle must be refused like one that never existed.
  EXPECT_FALSE(RuleHandleSize(rule, &width, &height));
  EXPECT_FALSE(DrawImageThroughRule(0, 0, picture, rule, 0, 1, true));

  EXPECT_EQ(MakeRuleHandle(-1), -1);
  SoftImage bad;
  EXPECT_EQ(MakeRuleHandleFrom(bad), -1);
  bad.width = 3;
  bad.height = 2;
  // A 3 x 2 image needs six pixels; five must be refused, as must four indices in the paletted
  // form below.
  bad.pixels.resize(5);
  EXPECT_EQ(MakeRuleHandleFrom(bad), -1);
  bad.paletted = true;
  bad.indices.resize(4);
  EXPECT_EQ(MakeRuleHandleFrom(bad), -1);

  // A frame cut short by hand is left alone.
  SetFrameSize(4, 4);
  // The earlier rule was deleted above, so the short-frame check needs a new one.
  rule = MakeRuleHandleFrom(image);
  Frame().pixels.resize(3);
  // The handles are good, so the draw still reports success although the frame has too few pixels
  // to draw into.
  EXPECT_TRUE(DrawImageThroughRule(0, 0, picture, rule, 0, 1, true));
  EXPECT_EQ(Frame().pixels, std::vector<uint32_t>(3, 0xFF000000u));
  SetFrameSize(4, 4);
  DeleteRuleHandle(rule);
  DeleteImageHandle(picture);
}

}  // namespace
}  // namespace orvo::platform
