// Scaling opaque pictures between buffers (for showing the frame in a
// window): the same pixels as a stretched draw of the picture into a frame
// of the target's size, whatever the strides.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/compose_reference.h"
#include "platform/render/draw.h"
#include "platform/render/scale.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

struct ScaleCase {
  const char* name;
  int srcW, srcH, dstW, dstH;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTest, MatchesAStretchedDraw) {
  const ScaleCase& c = GetParam();
  SoftImage picture = reference::RandomImage(c.srcW, c.srcH, 3);
  for (uint32_t& p : picture.pixels) p |= 0xFF000000u;
  // The source rows are padded, and so are the target's, which keeps its
  // padding as it was.
  const size_t srcStride = static_cast<size_t>(c.srcW) + 3;
  std::vector<uint32_t> src(srcStride * c.srcH, 0x12345678u);
  for (int y = 0; y < c.srcH; ++y)
    for (int x = 0; x < c.srcW; ++x) src[y * srcStride + x] = picture.at(x, y);
  const size_t dstStride = static_cast<size_t>(c.dstW) + 5;
  std::vector<uint32_t> dst(dstStride * c.dstH, 0xDEADBEEFu);
  ScalePixels(src.data(), c.srcW, c.srcH, srcStride, dst.data(), c.dstW, c.dstH, dstStride);

  const int handle = MakeImageHandleFrom(picture);
  SetFrameSize(c.dstW, c.dstH);
  reference::ResetBlend();
  ASSERT_TRUE(DrawImageStretched(0, 0, c.dstW, c.dstH, handle, false));
  for (int y = 0; y < c.dstH; ++y) {
    for (int x = 0; x < c.dstW; ++x) {
      ASSERT_EQ(dst[y * dstStride + x], Frame().at(x, y)) << "pixel " << x << "," << y;
    }
    for (size_t x = c.dstW; x < dstStride; ++x) ASSERT_EQ(dst[y * dstStride + x], 0xDEADBEEFu);
  }
  DeleteImageHandle(handle);
}

const ScaleCase kScaleCases[] = {
    {"Up", 37, 23, 61, 40},      {"Down", 64, 36, 29, 17},     {"SameSize", 20, 9, 20, 9},
    {"OneColumn", 1, 7, 13, 11}, {"OneRow", 9, 1, 4, 6},       {"OnePixel", 1, 1, 3, 2},
    {"Wide", 640, 4, 1283, 9},   {"ToOnePixel", 30, 20, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleTest, ::testing::ValuesIn(kScaleCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ScaleTest, EmptySizesAndNullBuffersDoNothing) {
  std::vector<uint32_t> src(4, 1), dst(4, 7);
  ScalePixels(src.data(), 0, 2, 2, dst.data(), 2, 2, 2);
  ScalePixels(src.data(), 2, 2, 2, dst.data(), 2, 0, 2);
  ScalePixels(nullptr, 2, 2, 2, dst.data(), 2, 2, 2);
  ScalePixels(src.data(), 2, 2, 2, nullptr, 2, 2, 2);
  EXPECT_EQ(dst, std::vector<uint32_t>(4, 7));
}

}  // namespace
}  // namespace orvo::platform
