// Screen captures into soft images and image handles.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/compose_reference.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

constexpr int kFrameW = 31;
constexpr int kFrameH = 17;
constexpr uint32_t kBlack = 0xFF000000u;

const std::vector<uint32_t>& TheFrame() {
  static const std::vector<uint32_t> frame = reference::RandomFrame(kFrameW, kFrameH, 41);
  return frame;
}

void ResetFrame() {
  SetFrameSize(kFrameW, kFrameH);
  AssignPixels(&Frame().pixels, TheFrame());
}

struct CaptureCase {
  const char* name;
  int x, y, width, height;
};

void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

// What a capture of `c` holds: frame pixels where the rectangle meets the
// frame, opaque black elsewhere.
std::vector<uint32_t> Expected(const CaptureCase& c) {
  std::vector<uint32_t> out;
  for (int row = 0; row < c.height; ++row) {
    for (int col = 0; col < c.width; ++col) {
      int64_t fx = int64_t(c.x) + col, fy = int64_t(c.y) + row;
      bool inside = fx >= 0 && fx < kFrameW && fy >= 0 && fy < kFrameH;
      out.push_back(inside ? TheFrame()[size_t(fy) * kFrameW + size_t(fx)] : kBlack);
    }
  }
  return out;
}

// The pixels of an image handle, read back by drawing it into a frame of
// its size.
std::vector<uint32_t> PixelsOf(int handle, int width, int height) {
  SetFrameSize(width, height);
  reference::ResetBlend();
  EXPECT_TRUE(DrawImage(0, 0, handle, false));
  return PixelsCopy(Frame().pixels);
}

class CaptureTest : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureTest, EveryFormHoldsTheFrameRectangle) {
  const CaptureCase& c = GetParam();
  std::vector<uint32_t> expected = Expected(c);

  ResetFrame();
  int soft = CaptureFrameSoftImage(c.x, c.y, c.width, c.height);
  ASSERT_GE(soft, 0);
  EXPECT_EQ(GetSoftImage(soft)->pixels, expected);
  EXPECT_FALSE(GetSoftImage(soft)->hasAlpha);
  DeleteSoftImage(soft);

  // Into an existing soft image whose pixels are not opaque.
  soft = CreateSoftImage(c.width, c.height, true);
  GetSoftImage(soft)->pixels.assign(size_t(c.width) * c.height, 0x12345678u);
  EXPECT_TRUE(CaptureFrame(soft, c.x, c.y));
  EXPECT_EQ(GetSoftImage(soft)->pixels, expected);
  DeleteSoftImage(soft);

  int image = CaptureFrameImage(c.x, c.y, c.width, c.height);
  ASSERT_GE(image, 0);
  // Into an existing image handle, made from a transparent picture.
  SoftImage clear;
  clear.width = c.width;
  clear.height = c.height;
  clear.pixels.assign(size_t(c.width) * c.height, 0);
  int refilled = MakeImageHandleFrom(clear);
  EXPECT_TRUE(CaptureFrameIntoImage(refilled, c.x, c.y));
  EXPECT_EQ(PixelsOf(image, c.width, c.height), expected);
  EXPECT_EQ(PixelsOf(refilled, c.width, c.height), expected);
  DeleteImageHandle(image);
  DeleteImageHandle(refilled);
}

const CaptureCase kCaptureCases[] = {
    {"WholeFrame", 0, 0, kFrameW, kFrameH},
    {"Inside", 4, 3, 10, 7},
    {"OnePixel", 30, 16, 1, 1},
    {"OverTheLeftAndTop", -5, -4, 12, 9},
    {"OverTheRightAndBottom", 25, 12, 12, 9},
    {"LargerThanTheFrame", -3, -2, 40, 25},
    {"FullyOutside", 31, 0, 5, 5},
    {"HugeCoordinates", INT_MAX, INT_MIN, 3, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, CaptureTest, ::testing::ValuesIn(kCaptureCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The before picture of a transition: captured, the frame redrawn, the
// capture drawn back at full strength restores the frame.
TEST(CaptureTest, DrawingACaptureBackRestoresTheFrame) {
  ResetFrame();
  int image = CaptureFrameImage(0, 0, kFrameW, kFrameH);
  ClearFrame();
  reference::ResetBlend();
  EXPECT_TRUE(DrawImage(0, 0, image, true));
  EXPECT_EQ(Frame().pixels, TheFrame());
  DeleteImageHandle(image);
}

TEST(CaptureTest, CapturedPixelsAreOpaque) {
  SetFrameSize(2, 1);
  Frame().pixels = {0x00112233u, 0x80445566u};
  int soft = CaptureFrameSoftImage(0, 0, 2, 1);
  EXPECT_EQ(GetSoftImage(soft)->pixels, (std::vector<uint32_t>{0xFF112233u, 0xFF445566u}));
  DeleteSoftImage(soft);
}

TEST(CaptureTest, BadTargetsAndSizesFail) {
  ResetFrame();
  EXPECT_FALSE(CaptureFrame(-1, 0, 0));
  EXPECT_FALSE(CaptureFrameIntoImage(-1, 0, 0));
  int paletted = CreatePalettedSoftImage(3, 3);
  EXPECT_FALSE(CaptureFrame(paletted, 0, 0));
  DeleteSoftImage(paletted);
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {kMaxImageSide + 1, 1}}) {
    EXPECT_EQ(CaptureFrameSoftImage(0, 0, w, h), -1) << w << "x" << h;
    EXPECT_EQ(CaptureFrameImage(0, 0, w, h), -1) << w << "x" << h;
  }
  // A frame cut short by hand gives black captures.
  Frame().pixels.resize(4);
  int soft = CaptureFrameSoftImage(0, 0, 2, 2);
  EXPECT_EQ(GetSoftImage(soft)->pixels, std::vector<uint32_t>(4, kBlack));
  DeleteSoftImage(soft);
  ResetFrame();
}

}  // namespace
}  // namespace orvo::platform
