/*
 * Checks how a character code becomes a cell number in the glyph atlas and how a font size becomes
 * the size of a cell.
 */
#include <gtest/gtest.h>

#include "text/atlas.h"

namespace orvo {
namespace {

struct CellCase {
  uint16_t code;
  int cell;
};

class AtlasCellIndexTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(AtlasCellIndexTest, MapsTheCodeToItsCell) {
  EXPECT_EQ(AtlasCellIndex(GetParam().code), GetParam().cell);
}

// Single-byte codes 0x20 to 0xDF take cells 0 to 191; after them each lead byte has 189 cells, for
// 0x40 to 0xFC. So 0x889F is 192 + 7 * 189 + 95 = 1610, and 0xE040 follows 0x9FFC directly.
INSTANTIATE_TEST_SUITE_P(
    Codes, AtlasCellIndexTest,
    ::testing::Values(CellCase{0x20, 0}, CellCase{0x41, 33}, CellCase{0xDF, 191},
                      CellCase{0x8140, 192}, CellCase{0x81FC, 192 + 188}, CellCase{0x8240, 381},
                      CellCase{0x889F, 1610}, CellCase{0x9FFC, 6050}, CellCase{0xE040, 6051},
                      CellCase{0xEFFC, 9074},
                      // Outside the atlas.
                      CellCase{0x1F, -1}, CellCase{0xE0, -1}, CellCase{0xFF, -1},
                      CellCase{0x813F, -1}, CellCase{0x81FD, -1}, CellCase{0x8040, -1},
                      CellCase{0xA040, -1}, CellCase{0xDF40, -1}, CellCase{0xF040, -1}));

TEST(AtlasGeometryTest, CellsFollowTheFontSizeWithinItsBounds) {
  const AtlasGeometry g = GeometryForSize(26);
  // A cell is 12 wider and 22 higher than the font size, and holds two planes of one byte per
  // pixel.
  EXPECT_EQ(g.cellWidth, 38);
  EXPECT_EQ(g.cellHeight, 48);
  EXPECT_EQ(g.cellBytes, 2 * 38 * 48);
  EXPECT_EQ(GeometryForSize(0).fontSize, kMinMessageFontSize);
  EXPECT_EQ(GeometryForSize(500).fontSize, kMaxMessageFontSize);
  EXPECT_EQ(GeometryForSize(-40).cellWidth, kMinMessageFontSize + 12);
}

}  // namespace
}  // namespace orvo
