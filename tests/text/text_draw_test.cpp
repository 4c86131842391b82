#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "atlas_fixture.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"
#include "text/credit_line.h"
#include "text/text_draw.h"

namespace orvo {
namespace {

using TextDrawTest = test::AtlasTest;

platform::SoftImage Blank(int w, int h) {
  platform::SoftImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h, 0);
  return image;
}

// The first and last columns holding anything.
std::pair<int, int> InkedColumns(const platform::SoftImage& image) {
  int first = image.width, last = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) != 0) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return {first, last};
}

// Colours of the body pixels (alpha dropped) that the text shows.
std::set<uint32_t> BodyColours(const platform::SoftImage& image) {
  std::set<uint32_t> colours;
  for (uint32_t p : image.pixels)
    if ((p & 0xFFFFFF) != 0) colours.insert(p & 0xFFFFFF);
  return colours;
}

TEST_F(TextDrawTest, TextAdvancesByHalfPitchAndStopsAtTheRightEdge) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  platform::SoftImage one = Blank(200, 40), two = Blank(200, 40);
  ASSERT_TRUE(DrawTextInto(one, "\x88\x9f", 0, 0, 0xFFFFFFFF, 30));
  ASSERT_TRUE(DrawTextInto(two, "AA\x88\x9f", 0, 0, 0xFFFFFFFF, 30));
  // After two half-width letters the full-width glyph sits one pitch right.
  platform::SoftImage shifted = Blank(200, 40);
  ASSERT_TRUE(DrawTextInto(shifted, "\x88\x9f", 30, 0, 0xFFFFFFFF, 30));
  for (int y = 0; y < 40; ++y)
    for (int x = 30; x < 60; ++x) ASSERT_EQ(two.at(x + 30, y) != 0, shifted.at(x + 30, y) != 0);
  // Five full-width glyphs of pitch 30 do not fit 100 pixels: three are drawn.
  platform::SoftImage narrow = Blank(100, 40);
  ASSERT_TRUE(
      DrawTextInto(narrow, "\x88\x9f\x88\x9f\x88\x9f\x88\x9f\x88\x9f", 0, 0, 0xFFFFFFFF, 30));
  EXPECT_LT(InkedColumns(narrow).second, 90 + Geometry().cellWidth);
  EXPECT_GE(InkedColumns(narrow).second, 60);

  SystemFlags[30] = static_cast<int32_t>(0xFFFF0000u);
  platform::SoftImage red = Blank(60, 40);
  ASSERT_TRUE(DrawTextInTextColour(red, "A", 0, 0, 30));
  ASSERT_FALSE(BodyColours(red).empty());
  for (uint32_t c : BodyColours(red)) EXPECT_EQ(c & 0x00FFFF, 0u) << std::hex << c;
  SystemFlags[30] = 0;
}

TEST_F(TextDrawTest, CentredTextSkipsTagsAndSwitchesColour) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  EXPECT_EQ(VisibleUnits("[V x]AB[C f00]\x88\x9f[x"), 4 + 2);  // "[x" without "]" is text
  platform::SoftImage image = Blank(200, 40);
  ASSERT_TRUE(DrawCentredText(image, "A[C f00]A", 0, 40, 0xFF0000FFu));
  // Two half-width letters of pitch 40 are 40 wide: centred in 200 from x 80.
  const auto [first, last] = InkedColumns(image);
  EXPECT_GE(first, 80);
  EXPECT_LT(first, 100);
  std::set<uint32_t> left, right;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t c = image.at(x, y) & 0xFFFFFF;
      if (c == 0) continue;
      (x < 100 ? left : right).insert(c & 0xFF00FF);
    }
  EXPECT_TRUE(left.size() >= 1 && right.size() >= 1);
  for (uint32_t c : left) EXPECT_EQ(c & 0xFF0000, 0u) << std::hex << c;   // blue
  for (uint32_t c : right) EXPECT_EQ(c & 0x0000FF, 0u) << std::hex << c;  // 0xF0 red
}

TEST_F(TextDrawTest, CentredTextWiderThanTheImageDrawsNothing) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  platform::SoftImage image = Blank(59, 40);
  ASSERT_TRUE(DrawCentredText(image, "\x88\x9f\x88\x9f", 0, 30, 0xFFFFFFFF));
  EXPECT_EQ(InkedColumns(image).second, -1);
  platform::SoftImage exact = Blank(60, 40);
  ASSERT_TRUE(DrawCentredText(exact, "\x88\x9f\x88\x9f", 0, 30, 0xFFFFFFFF));
  EXPECT_GE(InkedColumns(exact).second, 30);
}

TEST_F(TextDrawTest, LargeTextRendersAtFourFifthsAndSkipsFullWidthSpaces) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  platform::SoftImage spaced = Blank(300, 120), plain = Blank(300, 120);
  ASSERT_TRUE(DrawLargeText(spaced, "\x81\x40\x88\x9f", 0, 0, 0xFFFFFFFF, 50, 50));
  ASSERT_TRUE(DrawLargeText(plain, "\x88\x9f", 50, 0, 0xFFFFFFFF, 50, 50));
  EXPECT_EQ(spaced.pixels, plain.pixels);
  LargeGlyph glyph;
  ASSERT_TRUE(RenderLargeGlyph(0x889F, 40, &glyph));
  platform::SoftImage direct = Blank(300, 120);
  ASSERT_TRUE(OrGlyphInto(direct, glyph.planes(), 50, 0, 0xFFFFFFFF));
  EXPECT_EQ(plain.pixels, direct.pixels);
}

// A credit line's picture: bytes x pitch / 2 + 20 wide, the line step + 4
// high, the text drawn as large text at (pitch - 2) in the message colour.
TEST_F(TextDrawTest, CreditLineIsTheLineDrawnAsLargeText) {
  ASSERT_TRUE(SetUpGlyphAtlas());
  const int32_t pitch = SystemFlags[S::charPitch], colour = SystemFlags[S::messageColour];
  SystemFlags[S::charPitch] = 30;
  SystemFlags[S::messageColour] = static_cast<int32_t>(0xFFFFC000u);
  const std::string text = "\x88\x9f A";  // 亜, a space and A: 4 bytes
  CreditLine line = MakeCreditLine(text, 40);
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.width, 4 * 30 / 2 + 20);
  EXPECT_EQ(line.height, 44);
  const platform::SoftImage* image = platform::GetSoftImage(line.softImage);
  ASSERT_NE(image, nullptr);
  platform::SoftImage want = Blank(80, 44);
  ASSERT_TRUE(DrawLargeText(want, text, 0, 0, 0xFFFFC000u, 28, 30));
  EXPECT_EQ(image->pixels, want.pixels);
  EXPECT_EQ(BodyColours(*image).count(0xFFC000), 1u);
  int w = 0, h = 0;
  EXPECT_TRUE(platform::ImageHandleSize(line.image, &w, &h));
  ReleaseCreditLine(&line);
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(platform::GetSoftImage(line.softImage), nullptr);
  // An empty line is a gap: no picture.
  EXPECT_TRUE(MakeCreditLine("", 40).empty());
  SystemFlags[S::charPitch] = pitch;
  SystemFlags[S::messageColour] = colour;
}

TEST_F(TextDrawTest, SystemTextKeepsToItsWidthAndEightPixelCells) {
  platform::SoftImage image = Blank(200, 20);
  // Width 64 keeps 6 bytes: "ABCDEF" of "ABCDEFGH".
  ASSERT_TRUE(DrawSystemText(image, "ABCDEFGH", 0, 0, 0xFFFFFFFF, 64));
  const auto [first, last] = InkedColumns(image);
  EXPECT_LT(first, 8);
  EXPECT_GE(last, 40);
  EXPECT_LT(last, 48);
  // Coverage scales every byte: a pixel is v * 0x01010101 AND colour.
  platform::SoftImage coloured = Blank(40, 20);
  ASSERT_TRUE(DrawSystemText(coloured, "\x88\x9f", 0, 0, 0xFF00FF00u, 200));
  for (uint32_t p : coloured.pixels) {
    if (p == 0) continue;
    EXPECT_EQ(p & 0x00FF00FFu, 0u);
    EXPECT_EQ(p >> 24, (p >> 8) & 0xFF);
  }
  // Characters outside the atlas keep their cells: the letter after a bad
  // double-byte code lands two cells on.
  platform::SoftImage skipped = Blank(200, 20), shifted = Blank(200, 20);
  ASSERT_TRUE(DrawSystemText(skipped,
                             "\xF0\x40"
                             "A",
                             0, 0, 0xFFFFFFFF, 200));
  ASSERT_TRUE(DrawSystemText(shifted, "A", 16, 0, 0xFFFFFFFF, 200));
  EXPECT_EQ(skipped.pixels, shifted.pixels);
}

TEST_F(TextDrawTest, FontTextPlacesCellsTwoThirdsApart) {
  platform::SoftImage pair = Blank(200, 60), second = Blank(200, 60);
  ASSERT_TRUE(DrawFontText(pair,
                           "\x88\x9f"
                           "A",
                           0, 0, 30, 0xFFFFFFFF, 18));
  ASSERT_TRUE(DrawFontText(second, "A", 40, 0, 30, 0xFFFFFFFF, 18));  // cell 2: 30 * 2 * 2 / 3
  for (int y = 0; y < 60; ++y)
    for (int x = 40; x < 200; ++x) ASSERT_EQ(pair.at(x, y), second.at(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace orvo
