/*
 * Checks the path from atlas cells to pixels: glyphs ORed into images, glyphs drawn into the
 * frame, and the cells whose content is replaced by a picture. A glyph has two planes, body and
 * edge, and a box of its ink. Each test sets up the atlas first, in the fixture's own folder. The
 * atlas, the frame and the drawing state are shared, so planes to be compared later are copied
 * before the atlas changes, and blend and brightness are put back after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "atlas_fixture.h"
#include "platform/render/draw.h"
#include "text/atlas_internal.h"

namespace orvo {
namespace {

using GlyphDrawTest = test::AtlasTest;

bool AnyNonZero(const uint8_t* p, size_t n) {
  return std::any_of(p, p + n, [](uint8_t v) { return v != 0; });
}

TEST_F(GlyphDrawTest, OrsBodyAndColourWithTheEdgeInAlpha) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  const GlyphPlanes g = AtlasGlyph(0x889F);
  platform::SoftImage image;
  image.width = g.width + 4;
  // Three rows shorter than the glyph, so the call has to clip at the bottom; the four extra
  // columns leave a margin on both sides.
  image.height = g.height - 3;  // rows stop at the image's bottom
  // The start value has bits in alpha and blue, so overwriting instead of ORing would show.
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0x01000001u);
  ASSERT_TRUE(OrGlyphInto(image, g, 2, 0, 0xFF00FF00u));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t want = 0x01000001u;
      if (x >= 2 && x < 2 + g.width) {
        const uint8_t b = g.body[y * g.width + x - 2], e = g.edge[y * g.width + x - 2];
        // The body value is spread over the three colour bytes and masked by the colour, here
        // green; the edge goes into alpha. A body of 0x80 with an edge of 0xFF gives 0xFF008001
        // over the start value.
        want |= (b * 0x010101u & 0xFF00FF00u) | uint32_t{e} << 24;
      }
      ASSERT_EQ(image.at(x, y), want) << x << "," << y;
    }
  }
  // Codes up to 32 and codes outside the atlas draw nothing.
  std::vector<uint32_t> before = PixelsCopy(image.pixels);
  // The space has a cell and the others have none, but the call reports success for all of them.
  // Only a paletted image is refused, as checked next.
  for (uint16_t code : {0x20, 0x0A, 0x813F, 0xF040}) {
    ASSERT_TRUE(DrawAtlasGlyph(image, code, 0, 0, 0xFFFFFFFFu));
    EXPECT_EQ(image.pixels, before) << code;
  }
  platform::SoftImage paletted;
  paletted.paletted = true;
  EXPECT_FALSE(DrawAtlasGlyph(paletted, 0x889F, 0, 0, 0xFFFFFFFFu));
}

// Drawing the planes straight into the frame gives the bytes of drawing the
// glyph's image with the colour as brightness and alpha blending.
TEST_F(GlyphDrawTest, FrameDrawMatchesDrawingTheGlyphImage) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  const GlyphPlanes g = AtlasGlyph(0x82A0);
  const int handle = platform::MakeImageHandleFrom(GlyphImage(g));
  ASSERT_GE(handle, 0);
  platform::SetFrameSize(64, 48);
  // Fills the frame with a fixed pattern of opaque pixels, so both ways of drawing start from the
  // same background and blending errors show.
  auto paint = [] {
    platform::SoftImage& f = platform::Frame();
    for (size_t i = 0; i < f.pixels.size(); ++i)
      f.pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
  };
  struct Place {
    int x, y, srcX, srcY, w, h, opacity;
  };
  // The places cover a whole glyph, one over the left and bottom edges, a part of a glyph starting
  // above the frame, and a source rectangle that reaches beyond the glyph on the left and below.
  for (const Place& p :
       {Place{3, 2, 0, 0, g.width, g.height, 255}, Place{-5, 30, 0, 0, g.width, g.height, 140},
        Place{40, -7, 4, 6, 10, 12, 255}, Place{10, 10, -3, 0, 8, 50, 77}}) {
    paint();
    platform::SetDrawBlend(platform::BlendMode::Alpha, p.opacity);
    // The same colour as 0xFF40C0FF in DrawGlyphRect below: brightness for one way, a colour
    // argument for the other.
    platform::SetDrawBrightness(0x40, 0xC0, 0xFF);
    ASSERT_TRUE(platform::DrawImageRect(p.x, p.y, p.srcX, p.srcY, p.w, p.h, handle, true));
    const std::vector<uint32_t> expected = PixelsCopy(platform::Frame().pixels);
    paint();
    DrawGlyphRect(g, p.x, p.y, p.srcX, p.srcY, p.w, p.h, 0xFF40C0FFu, p.opacity);
    EXPECT_EQ(platform::Frame().pixels, expected) << p.x << "," << p.y;
  }
  // Blend and brightness are global drawing state; back to full for the tests that follow.
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  platform::SetDrawBrightness(255, 255, 255);
  platform::DeleteImageHandle(handle);
}

bool SameBox(const PlaneBox& a, const PlaneBox& b) {
  return a.firstRow == b.firstRow && a.lastRow == b.lastRow && a.firstColumn == b.firstColumn &&
         a.lastColumn == b.lastColumn;
}

// Every glyph carries the box of its planes' ink, measured again when its
// cell changes (a custom character put in its place).
TEST_F(GlyphDrawTest, GlyphsCarryTheInkOfTheirPlanes) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  for (uint16_t code : {0x20, 0x41, 0x82A0, 0x88A0}) {
    const GlyphPlanes g = AtlasGlyph(code);
    ASSERT_TRUE(g.inkKnown);
    EXPECT_TRUE(SameBox(g.ink, InkBox(g.body, g.edge, g.width, g.height))) << code;
    // Of these codes only the space has no ink, so its box alone is empty.
    EXPECT_EQ(g.ink.empty(), code == 0x20) << code;
  }
  // A copy of the box, to compare with after the cell has been overwritten.
  const PlaneBox kanji = AtlasGlyph(0x88A0).ink;
  platform::SoftImage picture;
  picture.width = picture.height = 1;
  picture.pixels = {0xFFFFFFFFu};  // the whole cell inked
  AddCustomCharacter(0x88A0, picture);
  // AddCustomCharacter is followed by this call, which draws the registered picture into the atlas
  // cell.
  RenderAtlasOverrides();
  const GlyphPlanes custom = AtlasGlyph(0x88A0);
  EXPECT_TRUE(SameBox(custom.ink, InkBox(custom.body, custom.edge, custom.width, custom.height)));
  EXPECT_FALSE(SameBox(custom.ink, kanji));
  LargeGlyph large;
  ASSERT_TRUE(RenderLargeGlyph(0x88A0, 40, &large));
  const GlyphPlanes planes = large.planes();
  EXPECT_TRUE(planes.inkKnown);
  EXPECT_TRUE(SameBox(planes.ink, InkBox(planes.body, planes.edge, planes.width, planes.height)));
}

TEST_F(GlyphDrawTest, HiraganaImagesComeFromTheirCells) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  for (int i : {0, 1, kHiraganaCount - 1}) {
    const platform::SoftImage* soft = platform::GetSoftImage(HiraganaSoftImage(i));
    ASSERT_NE(soft, nullptr);
    // The images follow the codes from 0x829F on, so image i holds the cell of 0x829F + i.
    EXPECT_EQ(soft->pixels, GlyphImage(AtlasGlyph(static_cast<uint16_t>(0x829F + i))).pixels);
    EXPECT_GE(HiraganaImage(i), 0);
  }
  EXPECT_EQ(HiraganaImage(kHiraganaCount), -1);
  // Making the images again has to keep the handle, so code holding the old number still finds its
  // image.
  const int soft = HiraganaSoftImage(5);
  MakeHiraganaImages(kHiraganaAfterRebuild);
  EXPECT_EQ(HiraganaSoftImage(5), soft);
  int w = 0, h = 0;
  ASSERT_TRUE(platform::ImageHandleSize(HiraganaImage(5), &w, &h));
  EXPECT_EQ(w, Geometry().cellWidth);
  EXPECT_EQ(h, Geometry().cellHeight);
}

TEST_F(GlyphDrawTest, HeartOptionDrawsTheHeartPicture) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  const GlyphPlanes diamond = AtlasGlyph(kHeartCode);
  const size_t plane = static_cast<size_t>(diamond.width) * diamond.height;
  const std::vector<uint8_t> before(diamond.body, diamond.body + plane);
  // The first set-up wrote the file with the plain character. This reset makes the second one read
  // it, which shows that the heart is drawn over the cell after loading.
  ResetGlyphAtlas();
  Config.heartMark = 1;
  ASSERT_TRUE(SetUpGlyphAtlas());  // read from the file built without the heart
  const GlyphPlanes heart = AtlasGlyph(kHeartCode);
  const std::vector<uint8_t> after(heart.body, heart.body + plane);
  EXPECT_NE(after, before);
  // The heart's top rows start at row 4; its two lobes leave a notch at the
  // top centre, and the point sits at the bottom centre.
  EXPECT_FALSE(AnyNonZero(heart.body, 4 * static_cast<size_t>(heart.width)));
  EXPECT_TRUE(AnyNonZero(heart.edge, plane));
  const std::span<const uint8_t> picture = HeartPicture();
  // The picture is 64 pixels wide, so the index is row * 64 + column: the centre is filled, the
  // corner and the notch at row 2 are empty, and the left lobe is filled at row 10.
  EXPECT_EQ(picture[32 * 64 + 32], 255);
  EXPECT_EQ(picture[0], 0);
  EXPECT_EQ(picture[2 * 64 + 32], 0);
  EXPECT_EQ(picture[10 * 64 + 16], 255);
}

TEST_F(GlyphDrawTest, CustomCharacterPictureFillsItsCell) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  // A 4 x 2 picture: left half white, right half black.
  platform::SoftImage picture;
  picture.width = 4;
  picture.height = 2;
  picture.pixels = {0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                    0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000};
  AddCustomCharacter(0x88A0, picture);
  RenderAtlasOverrides();
  EXPECT_TRUE(IsCustomCharacter(0x88A0));
  const GlyphPlanes g = AtlasGlyph(0x88A0);
  // The picture is stretched over the cell less 8 columns and 10 rows, starting at row 4. With
  // cells of 28 by 38 that is 20 by 28: columns 0 to 9 are white, since 9 * 4 / 20 = 1, and column
  // 10 is the first black one.
  const int w = g.width - 8, h = g.height - 10;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const bool inside = y >= 4 && y < 4 + h && x < w;
      const uint8_t want = inside && x * 4 / w < 2 ? 255 : 0;
      ASSERT_EQ(g.body[y * g.width + x], want) << x << "," << y;
    }
  }
  LargeGlyph large;
  ASSERT_TRUE(RenderLargeGlyph(0x88A0, 40, &large));
  // At size 40 the planes are 52 wide: column 3 falls in the white half, column 43 in the black
  // one.
  EXPECT_EQ(large.body[(4 + 10) * large.width + 3], 255);
  EXPECT_EQ(large.body[(4 + 10) * large.width + large.width - 9], 0);
}

TEST_F(GlyphDrawTest, LargeGlyphsHavePlanesOfTheirSize) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  LargeGlyph glyph;
  for (int size : {10, 48, kMaxLargeGlyphSize}) {
    ASSERT_TRUE(RenderLargeGlyph(0x889F, size, &glyph)) << size;
    EXPECT_EQ(glyph.width, size + 12);
    EXPECT_EQ(glyph.height, size + 20);
    EXPECT_TRUE(AnyNonZero(glyph.body.data(), glyph.body.size())) << size;
    // The glyph and its edge stay off the plane's last rows and columns.
    EXPECT_FALSE(AnyNonZero(&glyph.edge[(glyph.height - 1) * glyph.width], glyph.width));
  }
  // Sizes beyond the largest size tag are held to it.
  ASSERT_TRUE(RenderLargeGlyph(0x889F, 5000, &glyph));
  EXPECT_EQ(glyph.size, kMaxLargeGlyphSize);
  EXPECT_FALSE(RenderLargeGlyph(0x1F, 30, &glyph));
  EXPECT_FALSE(RenderLargeGlyph(0xF040, 30, &glyph));
  // A refused code still leaves the planes sized for the request: 30 + 12 by 30 + 20.
  EXPECT_EQ(glyph.body.size(), 42u * 50u);
}

}  // namespace
}  // namespace orvo
