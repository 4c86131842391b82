// Every draw shape gives the same bytes through the portable, SSE2 and AVX2
// loops: each case is drawn at every level the processor runs and the
// frames compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/compose_reference.h"
#include "platform/render/compositor.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

// An SSE2 register holds four 32-bit pixels and an AVX2 register eight. 131 = 16 * 8 + 3 = 32 * 4
// + 3, so a full row leaves three pixels over at either width and the loops' tails are drawn too.
constexpr int kFrameW = 131;
constexpr int kFrameH = 67;

struct LevelCase {
  const char* name;
  int width, height;  // the picture's size
  // Draws the picture behind the handle into the current frame; the test has already set the
  // frame's size, its pixels and the blend.
  std::function<void(int handle, bool transparent)> draw;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

// The level limit and the blend are global state. They are put back in TearDown because a failed
// ASSERT leaves the test body early, and later tests would otherwise run at a lowered level.
class SimdLevelsTest : public ::testing::TestWithParam<LevelCase> {
 protected:
  void TearDown() override {
    LimitSimdLevel(SimdLevel::Avx2);
    reference::ResetBlend();
  }
};

// A picture with every kind of alpha: clear and solid stretches longer than
// a run, and random alpha between.
SoftImage MixedPicture(int width, int height) {
  SoftImage image = reference::RandomImage(width, height, 41);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Cells are 19 pixels wide and 5 rows high, wider than two AVX2 registers. At x = 20, y = 0
      // the band is 1 + 0, so the pixel turns solid; at x = 0, y = 10 it is 2, and bands 2 and 3
      // keep their random alpha. Clear pixels keep their colour bits.
      const int band = (x / 19 + y / 5) % 4;
      if (band == 0) image.at(x, y) &= 0x00FFFFFFu;
      if (band == 1) image.at(x, y) |= 0xFF000000u;
    }
  }
  return image;
}

TEST_P(SimdLevelsTest, EveryLevelDrawsTheSameBytes) {
  const LevelCase& c = GetParam();
  const SoftImage picture = MixedPicture(c.width, c.height);
  const SoftImage opaque = [&] {
    SoftImage copy = picture;
    // Only the flag changes; the pixels still carry their mixed alpha bytes, so a loop that reads
    // them where it should not shows up as a difference.
    copy.hasAlpha = false;
    return copy;
  }();
  const std::vector<uint32_t> start = reference::RandomFrame(kFrameW, kFrameH, 42);
  // Read before the loops below lower the limit. On a processor that runs only the portable level
  // there is nothing to compare.
  const int top = ActiveSimdLevel();
  for (const SoftImage* image : {&picture, &opaque}) {
    const int handle = MakeImageHandleFrom(*image);
    ASSERT_GE(handle, 0);
    for (const reference::Blend& blend : reference::SomeBlends()) {
      for (bool transparent : {true, false}) {
        std::vector<uint32_t> first;
        // Has to start at the portable level, whose result is the reference for the ones after it.
        for (int level = SimdLevel::Portable; level <= top; ++level) {
          LimitSimdLevel(level);
          SetFrameSize(kFrameW, kFrameH);
          // Drawing blends into what the frame holds, so each pass starts again from the same
          // random pixels and sets the blend anew.
          AssignPixels(&Frame().pixels, start);
          reference::Apply(blend);
          c.draw(handle, transparent);
          if (level == SimdLevel::Portable) {
            first = PixelsCopy(Frame().pixels);
          } else {
            ASSERT_EQ(Frame().pixels, first)
                << "level " << level << ", " << reference::Describe(blend)
                << (transparent ? " transparent" : " opaque")
                << (image->hasAlpha ? " with alpha" : " without alpha");
          }
        }
      }
    }
    DeleteImageHandle(handle);
  }
}

// A rule of flat blocks of many sizes and ramps between them.
int TestRule() {
  // Built on the first call and shared by every later one, so all levels draw through the same
  // rule.
  static const int rule = [] {
    SoftImage image = reference::RandomImage(97, 53, 43);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // Left of column 40 lie flat blocks of 9 x 7 pixels: at x = 20, y = 10 the value is (2 +
        // 1) * 23 = 69, and the largest, (4 + 7) * 23 = 253, still fits a byte. To the right the
        // ramp wraps: x = 90, y = 0 gives 270 & 0xFF = 14.
        const uint32_t v = x < 40 ? (x / 9 + y / 7) * 23 : (x * 3 + y) & 0xFF;
        image.at(x, y) = 0xFF000000u | v * 0x010101u;
      }
    }
    return MakeRuleHandleFrom(image);
  }();
  return rule;
}

// Several shapes reach past the 131 x 67 frame, such as StretchUp, which begins at x = -7, so
// drawing has to start partway into the picture. The mirrored stretch gives its corners in reverse
// order.
const LevelCase kCases[] = {
    {"StretchUp", 47, 23, [](int h, bool t) { DrawImageStretched(-7, 3, 120, 60, h, t); }},
    {"StretchUpHalf", 80, 44, [](int h, bool t) { DrawImageStretched(-3, 1, 117, 67, h, t); }},
    {"StretchDown", 150, 90, [](int h, bool t) { DrawImageStretched(2, -1, 77, 40, h, t); }},
    {"StretchMirrored", 47, 23, [](int h, bool t) { DrawImageStretched(125, 60, 5, 2, h, t); }},
    {"StretchOneColumn", 1, 23, [](int h, bool t) { DrawImageStretched(10, 0, 61, 67, h, t); }},
    {"StretchOneRow", 47, 1, [](int h, bool t) { DrawImageStretched(0, 10, 131, 13, h, t); }},
    {"StretchNarrow", 5, 4, [](int h, bool t) { DrawImageStretched(30, 20, 33, 60, h, t); }},
    {"Rotated", 47, 23, [](int h, bool t) { DrawImageRotated(60, 30, 1.7, 0.6, h, t); }},
    {"RotatedClipped", 90, 50, [](int h, bool t) { DrawImageRotated(5, 60, 1.1, -2.5, h, t); }},
    {"RotatedQuarter", 47, 23, [](int h, bool t) { DrawImageRotated(65, 33, 1, 1.5707963, h, t); }},
    {"RotatedSmall", 47, 23, [](int h, bool t) { DrawImageRotated(65, 33, 0.3, 0.2, h, t); }},
    {"RuleSoft", 120, 60,
     [](int h, bool t) { DrawImageThroughRule(4, 3, h, TestRule(), 90, 60, t); }},
    {"RuleHard", 120, 60,
     [](int h, bool t) { DrawImageThroughRule(-9, 2, h, TestRule(), 140, 1, t); }},
    {"Quad", 47, 23, [](int h, bool t) { DrawImageQuad(10, 5, 120, 12, 100, 60, 3, 50, h, t); }},
    {"QuadCrossed", 47, 23,
     [](int h, bool t) { DrawImageQuad(120, 5, 10, 8, 100, 60, 3, 50, h, t); }},
};

INSTANTIATE_TEST_SUITE_P(Shapes, SimdLevelsTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace orvo::platform
