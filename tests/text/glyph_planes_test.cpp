/*
 * Checks the planes a glyph is drawn from, working on small byte arrays addressed as row * width +
 * column. PlaceBody turns grey levels into a body plane and returns the box of its ink.
 * MakeEdgePlane takes that box and blurs the body into an edge plane, using a work plane the
 * caller provides. BlurPass is tested alone against hand-worked values, then ReferenceBlur stands
 * in for it as the yardstick for odd weights and for the whole edge plane.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "text/glyph_planes.h"

namespace orvo {
namespace {

// Far larger than any plane here, so a pass given this box is limited by the plane's own interior
// alone.
constexpr PlaneBox kWhole{0, 1 << 20, 0, 1 << 20};

// The blur as written out for every interior pixel, without boxes or
// narrow arithmetic.
void ReferenceBlur(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int w, int h,
                   int weight) {
  // The outermost rows and columns are not written, so dst keeps there whatever the caller put in
  // it.
  for (int r = 1; r <= h - 2; ++r) {
    for (int c = 1; c <= w - 2; ++c) {
      auto p = [&](int dr, int dc) { return int{src[(r + dr) * w + c + dc]}; };
      // Each corner is halved before the sum: two corners of 255 add 127 + 127 = 254, not 255. The
      // largest sum is 4 * 127 + 4 * 255 + 510 = 2038.
      const int s = p(-1, -1) / 2 + p(-1, 0) + p(-1, 1) / 2 + p(0, -1) + 2 * p(0, 0) + p(0, 1) +
                    p(1, -1) / 2 + p(1, 0) + p(1, 1) / 2;
      const int b = weight * s;
      // 524288 is 256 * 2048, the first product whose quotient no longer fits a byte; without the
      // test the cast would wrap.
      dst[r * w + c] = static_cast<uint8_t>(b >= 524288 ? 255 : b / 2048);
    }
  }
}

TEST(GlyphPlanesTest, GreyLevelsBecomeBodyValues) {
  EXPECT_EQ(BodyOfLevel(64), 255);
  EXPECT_EQ(BodyOfLevel(10), 40);
  EXPECT_EQ(BodyOfLevel(63), 252);
  EXPECT_EQ(BodyOfLevel(0), 0);
  EXPECT_EQ(BodyOfLevel(200), 255);  // picture bytes saturate
}

// The ink spans the body and the edge together; clear planes have none.
TEST(GlyphPlanesTest, InkBoxCoversBodyAndEdge) {
  std::vector<uint8_t> body(6 * 5, 0), edge(6 * 5, 0);
  EXPECT_TRUE(InkBox(body.data(), edge.data(), 6, 5).empty());
  body[1 * 6 + 4] = 9;  // row 1, column 4
  edge[3 * 6 + 1] = 1;  // row 3, column 1
  const PlaneBox box = InkBox(body.data(), edge.data(), 6, 5);
  EXPECT_EQ(box.firstRow, 1);
  EXPECT_EQ(box.lastRow, 3);
  EXPECT_EQ(box.firstColumn, 1);
  EXPECT_EQ(box.lastColumn, 4);
}

TEST(GlyphPlanesTest, PlacingClipsToThePlaneAndReportsTheInkedBox) {
  // A 3 x 2 bitmap (pitch 4) placed one column left of the plane.
  const std::vector<uint8_t> levels = {10, 0, 64, 9, 0, 0, 1, 9};
  // The plane starts at 7 so that the zeros expected below show that PlaceBody clears what the
  // bitmap does not cover.
  std::vector<uint8_t> body(5 * 4, 7);
  // Bitmap column c lands in plane column c - 1 and row r in row r + 2, so level 64 at row 0,
  // column 2 becomes 255 at row 2, column 1.
  const PlaneBox box = PlaceBody({levels.data(), 3, 2, 4, -1, 2}, body.data(), 5, 4);
  const std::vector<uint8_t> expected = {0, 0,   0, 0, 0,  //
                                         0, 0,   0, 0, 0,  //
                                         0, 255, 0, 0, 0,  //
                                         0, 4,   0, 0, 0};
  EXPECT_EQ(body, expected);  // column 0 of the bitmap and the pitch padding dropped
  EXPECT_EQ(box.firstRow, 2);
  EXPECT_EQ(box.lastRow, 3);
  EXPECT_EQ(box.firstColumn, 1);
  EXPECT_EQ(box.lastColumn, 1);
  EXPECT_TRUE(PlaceBody({levels.data(), 3, 2, 4, 9, 9}, body.data(), 5, 4).empty());
}

TEST(GlyphPlanesTest, ALonePixelReachesItsEightNeighboursInTheFirstPass) {
  constexpr int w = 5, h = 5;
  std::vector<uint8_t> src(w * h, 0), dst(w * h, 0);
  src[2 * w + 2] = 255;
  BlurPass(src.data(), dst.data(), w, h, 512, kWhole);
  // Corners 127 * 512 / 2048, sides 255 * 512 / 2048, centre 510 * 512 / 2048.
  const std::vector<uint8_t> expected = {0, 0,  0,   0,  0,  //
                                         0, 31, 63,  31, 0,  //
                                         0, 63, 127, 63, 0,  //
                                         0, 31, 63,  31, 0,  //
                                         0, 0,  0,   0,  0};
  EXPECT_EQ(dst, expected);
}

TEST(GlyphPlanesTest, BorderPixelsKeepTheirValuesAndSumsSaturate) {
  constexpr int w = 4, h = 4;
  std::vector<uint8_t> src(w * h, 255), dst(w * h, 9);
  // The interior sum 2038 * 384 / 2048 is 382, which would wrap to 126 if it were not held at 255.
  BlurPass(src.data(), dst.data(), w, h, 384, kWhole);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      EXPECT_EQ(dst[r * w + c], (r == 0 || c == 0 || r == h - 1 || c == w - 1) ? 9 : 255);
}

TEST(GlyphPlanesTest, OddWeightsTakeTheWideArithmetic) {
  constexpr int w = 6, h = 5;
  std::mt19937 random(7);
  std::vector<uint8_t> src(w * h), dst(w * h, 0), expected(w * h, 0);
  for (uint8_t& v : src) v = static_cast<uint8_t>(random());
  BlurPass(src.data(), dst.data(), w, h, 300, kWhole);
  ReferenceBlur(src, expected, w, h, 300);
  EXPECT_EQ(dst, expected);
}

// The edge plane bounded by the body's box must equal four full passes.
TEST(GlyphPlanesTest, EdgePlaneMatchesFourFullPasses) {
  constexpr int w = 30, h = 40;
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    std::vector<uint8_t> levels(w * h, 0);
    const int x0 = static_cast<int>(random() % 20), y0 = static_cast<int>(random() % 30);
    for (int r = y0; r < y0 + 8 && r < h; ++r)
      for (int c = x0; c < x0 + 9 && c < w; ++c)
        levels[r * w + c] = static_cast<uint8_t>(random() % 3 == 0 ? random() % 65 : 0);
    // Edge and work start at 1, so old contents left outside the box would show up as a
    // difference.
    std::vector<uint8_t> body(w * h), edge(w * h, 1), work(w * h, 1);
    const PlaneBox box = PlaceBody({levels.data(), w, h, w, 0, 0}, body.data(), w, h);
    MakeEdgePlane(body.data(), edge.data(), work.data(), w, h, box);

    // The passes swap a and b, and the fourth leaves its result in b. Ink spreads one pixel a
    // pass, so blocks near the sides also reach the unwritten border, which is zero in both.
    std::vector<uint8_t> a(w * h, 0), b(w * h, 0);
    ReferenceBlur(body, a, w, h, 512);
    ReferenceBlur(a, b, w, h, 384);
    ReferenceBlur(b, a, w, h, 384);
    ReferenceBlur(a, b, w, h, 384);
    ASSERT_EQ(edge, b) << "round " << round;
  }
}

}  // namespace
}  // namespace orvo
