// Soft-image operations against plain per-pixel references of their
// formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/compose_reference.h"
#include "platform/render/soft_image.h"
#include "platform/render/soft_ops.h"

namespace orvo::platform {
namespace {

using reference::Byte;

namespace Kind {
// Unscoped with an int base, so the values fit the int fields of the case tables while the
// namespace keeps the short names apart.
enum : int { Alpha, NoAlpha, Paletted };
}

// The same arguments give the same image each time, which lets a test rebuild or compare against
// its starting pixels.
SoftImage MakeImage(int width, int height, int kind, uint32_t seed) {
  SoftImage image = reference::RandomImage(width, height, seed);
  if (kind == Kind::NoAlpha) image.hasAlpha = false;
  if (kind == Kind::Paletted) {
    std::mt19937 rng(seed);
    image.paletted = true;
    image.hasAlpha = false;
    // The index count is taken from the random pixels, so this has to come before they are
    // cleared.
    image.indices.resize(image.pixels.size());
    for (uint8_t& i : image.indices) i = static_cast<uint8_t>(rng());
    for (uint32_t& p : image.palette) p = rng();  // alpha noise: read as 255
    image.pixels.clear();
  }
  return image;
}

// A source pixel as the operations read it, or nothing outside the image.
bool SourceAt(const SoftImage& s, int64_t x, int64_t y, uint32_t* out) {
  // Coordinates are 64-bit because callers subtract offsets as extreme as INT_MIN. When this
  // returns false, the output is left unset and must not be read.
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
  size_t i = size_t(y) * s.width + size_t(x);
  if (s.paletted) {
    *out = s.palette[s.indices[i]] | 0xFF000000u;
  } else {
    *out = s.hasAlpha ? s.pixels[i] : s.pixels[i] | 0xFF000000u;
  }
  return true;
}

// Divides by 256 and rounds down, so even full weight loses a little: white over white at 255
// gives 65025 / 256 = 254. With 3 bytes the old alpha stays as it is; with 4 it is blended too.
uint32_t Blend256(uint32_t old, uint32_t add, uint32_t a, int bytes) {
  uint32_t out = old;
  for (int c = 0; c < bytes; ++c) {
    uint32_t v = ((255 - a) * Byte(old, c) + Byte(add, c) * a) / 256;
    // Clears byte c before putting in the new value, which is at most 254 and so cannot spill into
    // the next byte.
    out = (out & ~(0xFFu << (8 * c))) | v << (8 * c);
  }
  return out;
}

struct PlaceCase {
  const char* name;
  int dstW, dstH, srcW, srcH;
  int srcKind;
  // Where the source's top-left corner lands in the destination; negative values cut off its left
  // and top.
  int x, y;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class BlendOntoTest : public ::testing::TestWithParam<PlaceCase> {};

// Works out each destination pixel on its own from the untouched base, so pixels outside the
// overlap are checked to be unchanged as well.
TEST_P(BlendOntoTest, BothFormsMatchTheirFormulas) {
  const PlaceCase& c = GetParam();
  const SoftImage base = MakeImage(c.dstW, c.dstH, Kind::Alpha, 1);
  const SoftImage src = MakeImage(c.srcW, c.srcH, c.srcKind, 2);
  for (bool keepMax : {false, true}) {
    // A new copy for each form, so that the second does not blend onto the result of the first.
    SoftImage dst = base;
    ASSERT_TRUE(keepMax ? BlendOntoKeepAlpha(dst, src, c.x, c.y) : BlendOnto(dst, src, c.x, c.y));
    for (int y = 0; y < c.dstH; ++y) {
      for (int x = 0; x < c.dstW; ++x) {
        uint32_t old = base.at(x, y), want = old, s;
        // A source alpha of 0 keeps the whole old pixel. It has to be a special case, because the
        // formula at weight 0 would still darken it by 255 / 256.
        if (SourceAt(src, int64_t(x) - c.x, int64_t(y) - c.y, &s) && (s >> 24) != 0) {
          uint32_t a = s >> 24;
          // BlendOnto keeps the destination's alpha, while the other form takes the larger one:
          // 0x40 under 0x80 becomes 0x80.
          uint32_t alpha = keepMax ? std::max(old >> 24, a) : old >> 24;
          want = (Blend256(old, s, a, 3) & 0xFFFFFFu) | alpha << 24;
        }
        ASSERT_EQ(dst.at(x, y), want)
            << (keepMax ? "keep max alpha" : "blend onto") << " at " << x << "," << y;
      }
    }
  }
}

// At (-3, -2) only the lower right 5 x 4 of the source lands, and at (16, 12) only its upper left
// 4 x 3. The larger source covers the whole 6 x 5 destination.
const PlaceCase kPlaceCases[] = {
    {"Inside", 20, 15, 8, 6, Kind::Alpha, 3, 4},
    {"NegativeClipsTheSource", 20, 15, 8, 6, Kind::Alpha, -3, -2},
    {"OverTheFarEdges", 20, 15, 8, 6, Kind::Alpha, 16, 12},
    {"LargerSource", 6, 5, 20, 15, Kind::Alpha, -4, -3},
    {"SourceWithoutAlpha", 20, 15, 8, 6, Kind::NoAlpha, 5, 5},
    {"PalettedSource", 20, 15, 8, 6, Kind::Paletted, 5, 5},
    {"FullyOutside", 20, 15, 8, 6, Kind::Alpha, 20, 0},
    {"HugeCoordinates", 20, 15, 8, 6, Kind::Alpha, INT_MIN, INT_MAX},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlendOntoTest, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(BlendOntoTest, EdgeAlphas) {
  SoftImage dst = MakeImage(3, 1, Kind::Alpha, 1);
  dst.pixels = {0x40FFFFFFu, 0x40FFFFFFu, 0xC0808080u};
  SoftImage src = dst;
  src.pixels = {0x00000000u, 0xFFFFFFFFu, 0x80000000u};
  SoftImage keep = dst;
  BlendOnto(dst, src, 0, 0);
  // Alpha 0 leaves the pixel; 255 gives new * 255 / 256, so white stays 254.
  EXPECT_EQ(dst.pixels, (std::vector<uint32_t>{0x40FFFFFFu, 0x40FEFEFEu, 0xC03F3F3Fu}));
  // Only the second pixel differs from the first form: its alpha rises from 0x40 to 0xFF. The
  // third keeps 0xC0, which is already above 0x80.
  BlendOntoKeepAlpha(keep, src, 0, 0);
  EXPECT_EQ(keep.pixels, (std::vector<uint32_t>{0x40FFFFFFu, 0xFFFEFEFEu, 0xC03F3F3Fu}));
}

// An image blended onto itself, shifted, reads the pixels it had before.
TEST(BlendOntoTest, SourceMayBeTheDestination) {
  SoftImage image = MakeImage(9, 7, Kind::Alpha, 5);
  const SoftImage before = image;
  SoftImage expected = before;
  // The expected result reads from a separate copy. Working in place, the shift right and down
  // would let a simple forward loop read pixels it had already blended.
  ASSERT_TRUE(BlendOnto(expected, before, 2, 1));
  ASSERT_TRUE(BlendOnto(image, image, 2, 1));
  EXPECT_EQ(image.pixels, expected.pixels);
}

TEST(GreyCopyTest, AveragesColourAndKeepsAlpha) {
  for (int kind : {Kind::Alpha, Kind::NoAlpha, Kind::Paletted}) {
    const SoftImage src = MakeImage(7, 4, kind, 3);
    // The source has only four rows, so rows 4 and 5 of the destination must come through
    // unchanged.
    const SoftImage base = MakeImage(5, 6, Kind::Alpha, 4);  // overlap: 5 x 4
    SoftImage dst = base;
    ASSERT_TRUE(GreyCopy(dst, src, false));
    for (int y = 0; y < base.height; ++y) {
      for (int x = 0; x < base.width; ++x) {
        uint32_t s, want = base.at(x, y);
        if (SourceAt(src, x, y, &s)) {
          // A plain average rounded down, without the colour weights that rules use: 0x204060
          // gives (32 + 64 + 96) / 3 = 64.
          uint32_t g = (Byte(s, 0) + Byte(s, 1) + Byte(s, 2)) / 3;
          want = (want & 0xFF000000u) | g << 16 | g << 8 | g;
        }
        ASSERT_EQ(dst.at(x, y), want) << "kind " << kind << " at " << x << "," << y;
      }
    }
    dst = base;
    // With the last argument true the call still succeeds but writes nothing.
    ASSERT_TRUE(GreyCopy(dst, src, true));
    EXPECT_EQ(dst.pixels, base.pixels) << "the flag leaves it unchanged";
  }
  SoftImage self = MakeImage(4, 4, Kind::Alpha, 8);
  SoftImage expected = self;
  // The temporary copy keeps source and destination apart, giving the result that the in-place
  // call must match.
  GreyCopy(expected, SoftImage(self), false);
  GreyCopy(self, self, false);
  EXPECT_EQ(self.pixels, expected.pixels);
}

TEST(BlendThroughMaskTest, FirstByteOfTheMaskWeighsAllFourBytes) {
  for (int maskKind : {Kind::Alpha, Kind::Paletted}) {
    const SoftImage base = MakeImage(9, 8, Kind::Alpha, 11);
    const SoftImage src = MakeImage(8, 9, Kind::Alpha, 12);
    // Each limit comes from a different image: the source is the narrowest at 8 and the mask the
    // lowest at 7, so clipping to only one of them would fail.
    SoftImage mask = MakeImage(10, 7, maskKind, 13);  // overlap of the three: 8 x 7
    if (maskKind == Kind::Paletted) {
      mask.indices[0] = 0;
      mask.indices[1] = 255;
    } else {
      mask.pixels[0] = 0xFFFFFF00u;  // only the first byte counts: m = 0
      // Full weight with a mask alpha of 0, which shows that the mask's alpha plays no part.
      mask.pixels[1] = 0x000000FFu;
    }
    SoftImage dst = base;
    ASSERT_TRUE(BlendThroughMask(dst, src, mask));
    for (int y = 0; y < base.height; ++y) {
      for (int x = 0; x < base.width; ++x) {
        uint32_t want = base.at(x, y);
        if (x < 8 && y < 7) {
          // The mask is 10 wide and the destination 9, so the mask needs its own row length here.
          size_t i = size_t(y) * mask.width + x;
          // A paletted mask gives its raw index as the weight; its palette colours are not looked
          // up.
          uint32_t m = maskKind == Kind::Paletted ? mask.indices[i] : Byte(mask.pixels[i], 0);
          // Weight 0 must skip the blend, since the formula would turn a byte of 200 into 255 *
          // 200 / 256 = 199.
          if (m != 0) want = Blend256(want, src.at(x, y), m, 4);
        }
        ASSERT_EQ(dst.at(x, y), want) << "mask kind " << maskKind << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(dst.at(0, 0), base.at(0, 0));
  }
}

struct CopyCase {
  const char* name;
  int srcKind;
  // The first four give the rectangle in the source, and x and y say where its corner lands in the
  // destination.
  int srcX, srcY, width, height, x, y;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyTest : public ::testing::TestWithParam<CopyCase> {};

// Parts of the rectangle outside the source copy nothing but still take up their place. With srcX
// = -3 and x = 1, destination columns 1 to 3 stay as they were and column 4 receives source column
// 0.
TEST_P(CopyTest, RectangleLandsWhereItWouldUnclipped) {
  const CopyCase& c = GetParam();
  const SoftImage src = MakeImage(10, 8, c.srcKind, 21);
  const SoftImage base = MakeImage(12, 9, Kind::Alpha, 22);
  SoftImage dst = base;
  ASSERT_TRUE(CopySoftImageRect(dst, src, c.srcX, c.srcY, c.width, c.height, c.x, c.y));
  for (int y = 0; y < base.height; ++y) {
    for (int x = 0; x < base.width; ++x) {
      int64_t sx = int64_t(c.srcX) + x - c.x, sy = int64_t(c.srcY) + y - c.y;
      bool inRect = sx >= c.srcX && sx < int64_t(c.srcX) + c.width && sy >= c.srcY &&
                    sy < int64_t(c.srcY) + c.height;
      uint32_t s, want = base.at(x, y);
      // A copy replaces all four bytes, so source pixels of alpha 0 are written too, and sources
      // without alpha arrive as opaque.
      if (inRect && SourceAt(src, sx, sy, &s)) want = s;
      ASSERT_EQ(dst.at(x, y), want) << "at " << x << "," << y;
    }
  }
}

// HugeRect starts at INT_MIN and ends at -1, just short of the source, so nothing may be copied
// although the call succeeds.
const CopyCase kCopyCases[] = {
    {"Inside", Kind::Alpha, 2, 1, 5, 4, 3, 3},
    {"RectBeyondTheSource", Kind::Alpha, -3, -2, 8, 7, 1, 1},
    {"ClippedByTheDestination", Kind::Alpha, 0, 0, 10, 8, 6, 5},
    {"NegativeDestination", Kind::Alpha, 1, 1, 9, 7, -4, -3},
    {"SourceWithoutAlpha", Kind::NoAlpha, 0, 0, 10, 8, 1, 0},
    {"PalettedSource", Kind::Paletted, 0, 0, 10, 8, 1, 0},
    {"Empty", Kind::Alpha, 2, 2, 0, 5, 0, 0},
    {"HugeRect", Kind::Alpha, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
    {"HugeDestination", Kind::Alpha, 0, 0, 10, 8, INT_MAX, INT_MAX},
};

INSTANTIATE_TEST_SUITE_P(Cases, CopyTest, ::testing::ValuesIn(kCopyCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(CopyTest, OverlappingCopyWithinOneImage) {
  SoftImage image = MakeImage(9, 7, Kind::Alpha, 31);
  SoftImage expected = image;
  // Source and target areas overlap within one image, so the expected result again comes from a
  // separate copy.
  CopySoftImageRect(expected, SoftImage(image), 0, 0, 6, 5, 2, 1);
  CopySoftImageRect(image, image, 0, 0, 6, 5, 2, 1);
  EXPECT_EQ(image.pixels, expected.pixels);
}

TEST(CopyTest, PalettedDestinations) {
  SoftImage dst = MakeImage(4, 3, Kind::Paletted, 41);
  const SoftImage before = dst;
  // A paletted destination cannot take 32-bit pixels; the copy is refused and the indices stay.
  EXPECT_FALSE(CopySoftImage(dst, MakeImage(2, 2, Kind::Alpha, 42), 0, 0));
  EXPECT_EQ(dst.indices, before.indices);
  SoftImage src = MakeImage(2, 2, Kind::Paletted, 43);
  ASSERT_TRUE(CopySoftImage(dst, src, 1, 1));
  // Between paletted images the indices are copied as they are, though the two palettes differ.
  EXPECT_EQ(dst.indices[1 * 4 + 1], src.indices[0]);
  EXPECT_EQ(dst.indices[2 * 4 + 2], src.indices[3]);
  EXPECT_EQ(dst.indices[0], before.indices[0]);
}

struct RectCase {
  const char* name;
  // The corners may come in either order, and the larger x and y are exclusive: (4, 4) to (5, 5)
  // is one pixel.
  int x1, y1, x2, y2;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class RectOpsTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectOpsTest, FillAndOutline) {
  const RectCase& c = GetParam();
  const int64_t left = std::min(c.x1, c.x2), right = std::max(c.x1, c.x2);
  const int64_t top = std::min(c.y1, c.y2), bottom = std::max(c.y1, c.y2);
  constexpr uint32_t kValue = 0x7F102030u;
  for (bool paletted : {false, true}) {
    const SoftImage base = MakeImage(11, 8, paletted ? Kind::Paletted : Kind::Alpha, 51);
    SoftImage filled = base, outlined = base;
    ASSERT_TRUE(FillSoftImageRect(filled, c.x1, c.y1, c.x2, c.y2, kValue));
    ASSERT_TRUE(OutlineSoftImageRect(outlined, c.x1, c.y1, c.x2, c.y2, kValue));
    for (int y = 0; y < base.height; ++y) {
      for (int x = 0; x < base.width; ++x) {
        bool inside = x >= left && x < right && y >= top && y < bottom;
        // The outline follows the true rectangle, not its clipped part. From -2 to 20 across an
        // image 11 wide, neither side is drawn, only rows 3 and 5.
        bool edge = inside && (x == left || x == right - 1 || y == top || y == bottom - 1);
        size_t i = size_t(y) * base.width + x;
        // Reads whichever vector the image uses; a paletted one has no pixels to index.
        auto value = [&](const SoftImage& im) { return paletted ? im.indices[i] : im.pixels[i]; };
        // A paletted image stores only the low byte of the value, here 0x30.
        uint32_t set = paletted ? (kValue & 0xFF) : kValue;
        ASSERT_EQ(value(filled), inside ? set : value(base)) << "fill at " << x << "," << y;
        ASSERT_EQ(value(outlined), edge ? set : value(base)) << "outline at " << x << "," << y;
      }
    }
  }
}

const RectCase kRectCases[] = {
    {"Inside", 2, 1, 8, 6},      {"CornersSwapped", 8, 6, 2, 1},
    {"OnePixel", 4, 4, 5, 5},    {"OneColumn", 3, 0, 4, 8},
    {"Empty", 3, 3, 3, 7},       {"ClippedSoSomeEdgesFallOutside", -2, 3, 20, 6},
    {"WholeImage", 0, 0, 11, 8}, {"Huge", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
};

INSTANTIATE_TEST_SUITE_P(Cases, RectOpsTest, ::testing::ValuesIn(kRectCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The steps build on one another in the same destination, so changing their order changes the
// expected values.
TEST(SoftOpsTest, HandleFormsAndBadImages) {
  int dst = CreateSoftImage(4, 4);
  int src = CreateSoftImage(2, 2);
  GetSoftImage(src)->pixels.assign(4, 0xFF204060u);
  EXPECT_TRUE(CopySoftImage(dst, src, 1, 1));
  EXPECT_EQ(GetSoftImage(dst)->at(1, 1), 0xFF204060u);
  EXPECT_TRUE(FillSoftImageRect(dst, 0, 0, 4, 4, 0xFF000000u));
  EXPECT_TRUE(BlendOnto(dst, src, 0, 0));
  // Blending onto black at full alpha gives each byte * 255 / 256 rounded down: 0x20, 0x40 and
  // 0x60 become 0x1F, 0x3F and 0x5F.
  EXPECT_EQ(GetSoftImage(dst)->at(0, 0), 0xFF1F3F5Fu);
  EXPECT_TRUE(OutlineSoftImageRect(dst, 0, 0, 4, 4, 0xFFFFFFFFu));
  EXPECT_EQ(GetSoftImage(dst)->at(3, 3), 0xFFFFFFFFu);
  EXPECT_TRUE(GreyCopy(dst, src, false));
  EXPECT_EQ(GetSoftImage(dst)->at(1, 1), 0xFF404040u);
  EXPECT_TRUE(BlendOntoKeepAlpha(dst, src, 0, 0));
  EXPECT_TRUE(BlendThroughMask(dst, src, src));
  EXPECT_TRUE(CopySoftImageRect(dst, src, 0, 0, 1, 1, 3, 3));

  // An int, so these calls pick the overloads that take handles.
  const int bad = -1;
  EXPECT_FALSE(BlendOnto(bad, src, 0, 0));
  EXPECT_FALSE(BlendOntoKeepAlpha(dst, bad, 0, 0));
  EXPECT_FALSE(GreyCopy(bad, src, false));
  EXPECT_FALSE(BlendThroughMask(dst, src, bad));
  EXPECT_FALSE(CopySoftImage(dst, bad, 0, 0));
  EXPECT_FALSE(CopySoftImageRect(bad, src, 0, 0, 1, 1, 0, 0));
  EXPECT_FALSE(FillSoftImageRect(bad, 0, 0, 1, 1, 0));
  EXPECT_FALSE(OutlineSoftImageRect(bad, 0, 0, 1, 1, 0));

  // Pixel vectors that no longer match their size are refused, unchanged.
  SoftImage broken = *GetSoftImage(dst);
  broken.pixels.resize(3);
  // Kept for the comparison after the refused calls, which must not have written anything.
  const std::vector<uint32_t> kept = PixelsCopy(broken.pixels);
  SoftImage good = *GetSoftImage(src);
  EXPECT_FALSE(BlendOnto(broken, good, 0, 0));
  EXPECT_FALSE(BlendOnto(good, broken, 0, 0));
  EXPECT_FALSE(GreyCopy(broken, good, false));
  EXPECT_FALSE(BlendThroughMask(good, good, broken));
  EXPECT_FALSE(CopySoftImage(broken, good, 0, 0));
  EXPECT_FALSE(FillSoftImageRect(broken, 0, 0, 4, 4, 0));
  EXPECT_FALSE(OutlineSoftImageRect(broken, 0, 0, 4, 4, 0));
  EXPECT_EQ(broken.pixels, kept);
  // Blending, grey copy and masking need a 32-bit destination, unlike fill and outline, which also
  // accept a paletted one.
  SoftImage paletted = MakeImage(2, 2, Kind::Paletted, 1);
  EXPECT_FALSE(BlendOnto(paletted, good, 0, 0));
  EXPECT_FALSE(GreyCopy(paletted, good, false));
  EXPECT_FALSE(BlendThroughMask(paletted, good, good));
  DeleteSoftImage(dst);
  DeleteSoftImage(src);
}

}  // namespace
}  // namespace orvo::platform
