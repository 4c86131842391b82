#include "platform/render/pixel_buffer.h"

#include <gtest/gtest.h>

#include <numeric>

namespace orvo::platform {
namespace {

constexpr size_t kFramePixels = 1280 * 720;

TEST(PixelBufferTest, LargeBuffersHoldWhatIsWrittenThroughCopiesAndGrowth) {
  PixelBuffer a(kFramePixels);
  std::iota(a.begin(), a.end(), 7u);
  PixelBuffer b = a;  // a copy gets its own block
  a.assign(a.size(), 0);
  ASSERT_EQ(b.size(), kFramePixels);
  EXPECT_EQ(b.front(), 7u);
  EXPECT_EQ(b.back(), 7u + kFramePixels - 1);
  b.resize(2 * kFramePixels, 5u);  // grows into a new block, keeping the pixels
  EXPECT_EQ(b[kFramePixels - 1], 7u + kFramePixels - 1);
  EXPECT_EQ(b.back(), 5u);
  PixelBuffer small(100, 3u);
  EXPECT_EQ(small, std::vector<uint32_t>(100, 3u));
}

TEST(PixelBufferTest, AFreedBlockServesTheNextPictureOfAboutItsSize) {
  if (!PixelBlocksMapped()) GTEST_SKIP() << "sanitizer build: blocks come from operator new";
  ReleaseKeptPixelBlocks();
  const uint32_t* first = nullptr;
  {
    PixelBuffer frame(kFramePixels);
    first = frame.data();
  }
  EXPECT_GE(KeptPixelBlockBytes(), kFramePixels * 4);
  {
    PixelBuffer same(kFramePixels - 1000);  // a little smaller: the kept block fits it
    EXPECT_EQ(same.data(), first);
    same.assign(same.size(), 0xFF000000u);  // and it can be written in full
  }
  {
    PixelBuffer half(kFramePixels / 2);  // would waste half of it: a block of its own
    EXPECT_NE(half.data(), first);
  }
  ReleaseKeptPixelBlocks();
  EXPECT_EQ(KeptPixelBlockBytes(), 0u);
}

TEST(PixelBufferTest, KeptBlocksNeverPassTheirLimit) {
  if (!PixelBlocksMapped()) GTEST_SKIP() << "sanitizer build: blocks come from operator new";
  ReleaseKeptPixelBlocks();
  {
    std::vector<PixelBuffer> many;
    for (size_t i = 0; i < 12; ++i) many.emplace_back(kFramePixels + i * 4096);
  }
  EXPECT_LE(KeptPixelBlockBytes(), kKeptPixelBlockBytes);
  EXPECT_GT(KeptPixelBlockBytes(), 0u);
  { PixelBuffer huge((kKeptPixelBlockBytes / 4) + 1); }  // larger than the limit: not kept
  EXPECT_LE(KeptPixelBlockBytes(), kKeptPixelBlockBytes);
  ReleaseKeptPixelBlocks();
}

}  // namespace
}  // namespace orvo::platform
