/*
 * Builds the two planes of a glyph and finds the box of its ink. PlaceBody copies a font bitmap
 * into the body plane and returns the box of its non-zero pixels; MakeEdgePlane takes that box and
 * spreads the body outwards in four blur passes. The box only limits the work, so it has to
 * enclose all the body's ink.
 */
#include "text/glyph_planes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvo {

PlaneBox InkBox(const uint8_t* body, const uint8_t* edge, int width, int height) {
  PlaneBox box;
  // The first row and column start past the plane, so the minimum with any inked row replaces
  // them.
  box.firstRow = height;
  box.firstColumn = width;
  for (int y = 0; y < height; ++y) {
    const uint8_t* b = body + static_cast<size_t>(y) * width;
    const uint8_t* e = edge + static_cast<size_t>(y) * width;
    int first = 0;
    while (first < width && (b[first] | e[first]) == 0) ++first;
    if (first == width) continue;
    // Needs no lower bound: the scan from the left has found ink in this row, so this one stops
    // there at the latest.
    int last = width - 1;
    while ((b[last] | e[last]) == 0) --last;
    box.firstRow = std::min(box.firstRow, y);
    box.lastRow = y;
    box.firstColumn = std::min(box.firstColumn, first);
    box.lastColumn = std::max(box.lastColumn, last);
  }
  if (box.lastRow < 0) return PlaneBox{};
  return box;
}

PlaneBox PlaceBody(const GlyphBitmap& bitmap, uint8_t* body, int width, int height) {
  std::memset(body, 0, static_cast<size_t>(width) * height);
  PlaneBox box;
  box.firstRow = height;
  box.firstColumn = width;
  // Clips the bitmap to the plane. With x = -3 copying starts at bitmap column 3, which lands in
  // plane column 0; with x = 30, 12 columns and a plane 38 wide it ends before column 8, so plane
  // columns 30..37 are filled.
  const int column0 = std::max(0, -bitmap.x);
  const int column1 = std::min(bitmap.width, width - bitmap.x);  // exclusive
  for (int row = std::max(0, -bitmap.y); row < bitmap.height; ++row) {
    const int y = bitmap.y + row;
    if (y >= height) break;
    const uint8_t* in = bitmap.values + static_cast<size_t>(row) * bitmap.pitch;
    uint8_t* out = body + static_cast<size_t>(y) * width + bitmap.x;
    bool any = false;
    for (int column = column0; column < column1; ++column) {
      const uint8_t v = BodyOfLevel(in[column]);
      out[column] = v;
      // Levels that map to 0 do not widen the box, so it can be smaller than the bitmap.
      if (v == 0) continue;
      any = true;
      box.firstColumn = std::min(box.firstColumn, bitmap.x + column);
      box.lastColumn = std::max(box.lastColumn, bitmap.x + column);
    }
    if (!any) continue;
    box.firstRow = std::min(box.firstRow, y);
    box.lastRow = y;
  }
  if (box.lastColumn < 0) box = PlaneBox{};
  return box;
}

namespace {

// The weighted neighbourhood sum of column c of the three rows; at most
// 8 * 255, so it fits 16 bits.
inline uint16_t NeighbourhoodSum(const uint8_t* up, const uint8_t* mid, const uint8_t* down,
                                 int c) {
  // Corners weigh 1/2, sides 1 and the centre 2, 8 in total. Each corner is halved before adding,
  // dropping its odd bit; the vector loop shifts in the same order so that both give equal
  // results.
  return static_cast<uint16_t>((up[c - 1] >> 1) + up[c] + (up[c + 1] >> 1) + mid[c - 1] +
                               2 * mid[c] + mid[c + 1] + (down[c - 1] >> 1) + down[c] +
                               (down[c + 1] >> 1));
}

#if defined(__SSE2__)
// Eight pixels of a narrow-weight row in 16-bit lanes.
inline __m128i Wide(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                           _mm_setzero_si128());
}
#endif

// One row of a narrow-weight pass: `count` pixels from column 0 of each
// pointer (the rows above, at and below, and the output).
void BlurRowNarrow(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out,
                   int count, uint16_t factor) {
  int c = 0;
#if defined(__SSE2__)
  const __m128i f = _mm_set1_epi16(static_cast<short>(factor));
  // The load at c + 1 reaches column c + 8, one past the group, so the caller must leave a pixel
  // beyond the last column as well as before the first. A row of 37 takes four groups and leaves 5
  // pixels to the plain loop.
  for (; c + 8 <= count; c += 8) {
    const __m128i corners = _mm_add_epi16(
        _mm_add_epi16(_mm_srli_epi16(Wide(up + c - 1), 1), _mm_srli_epi16(Wide(up + c + 1), 1)),
        _mm_add_epi16(_mm_srli_epi16(Wide(down + c - 1), 1),
                      _mm_srli_epi16(Wide(down + c + 1), 1)));
    const __m128i sides = _mm_add_epi16(_mm_add_epi16(Wide(up + c), Wide(down + c)),
                                        _mm_add_epi16(Wide(mid + c - 1), Wide(mid + c + 1)));
    const __m128i centre = Wide(mid + c);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(corners, sides), _mm_add_epi16(centre, centre));
    // At most 8 * 255 * 4 / 16 = 510: packing saturates it to 255.
    const __m128i v = _mm_srli_epi16(_mm_mullo_epi16(sum, f), 4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + c), _mm_packus_epi16(v, v));
  }
#endif
  for (; c < count; ++c) {
    const uint16_t v = static_cast<uint16_t>(NeighbourhoodSum(up, mid, down, c) * factor) >> 4;
    out[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

}  // namespace

// Reads src around each pixel while writing dst, so the two must be different planes. Pixels of
// dst outside the box, and the plane's outermost rows and columns, keep what they held.
void BlurPass(const uint8_t* src, uint8_t* dst, int width, int height, int weight, PlaneBox box) {
  const int row0 = std::max(1, box.firstRow), row1 = std::min(height - 2, box.lastRow);
  const int col0 = std::max(1, box.firstColumn), col1 = std::min(width - 2, box.lastColumn);
  if (row0 > row1 || col0 > col1) return;
  // Weights that are multiples of 128 (the four passes use 512 and 384) keep
  // the product in 16 bits: weight * S / 2048 = (weight / 128) * S / 16.
  const bool narrow = weight >= 0 && weight % 128 == 0 && weight <= 4096;
  // At the largest narrow weight, 4096, the factor is 32 and the product at most 2040 * 32 =
  // 65280, still within 16 bits.
  const uint16_t factor = static_cast<uint16_t>(weight / 128);
  for (int r = row0; r <= row1; ++r) {
    const uint8_t* up = src + static_cast<size_t>(r - 1) * width;
    const uint8_t* mid = up + width;
    const uint8_t* down = mid + width;
    uint8_t* out = dst + static_cast<size_t>(r) * width;
    if (narrow) {
      BlurRowNarrow(up + col0, mid + col0, down + col0, out + col0, col1 - col0 + 1, factor);
    } else {
      for (int c = col0; c <= col1; ++c) {
        const int64_t b = int64_t{weight} * NeighbourhoodSum(up, mid, down, c);
        // 524288 is 256 * 2048, the first product whose quotient no longer fits a byte.
        out[c] = static_cast<uint8_t>(b >= 524288 ? 255 : (b < 0 ? 0 : b / 2048));
      }
    }
  }
}

// The planes swap roles from pass to pass, and the even number of passes leaves the result in
// edge; work is overwritten. Both are cleared first because each later pass reads neighbours
// outside the area the previous one wrote. The box grows each time, so a pass covers all that an
// earlier one left in its target. Boxes may run over the plane's border, since BlurPass clips
// them.
void MakeEdgePlane(const uint8_t* body, uint8_t* edge, uint8_t* work, int width, int height,
                   PlaneBox box) {
  const size_t bytes = static_cast<size_t>(width) * height;
  std::memset(edge, 0, bytes);
  std::memset(work, 0, bytes);
  if (box.empty()) return;
  // Pass n reaches n pixels beyond the body's box; outside it every value is 0.
  auto widened = [&](int n) {
    return PlaneBox{box.firstRow - n, box.lastRow + n, box.firstColumn - n, box.lastColumn + n};
  };
  // A lone body pixel of 255 becomes 510 * 4 / 16 = 127 here, with 63 at its sides and 31 at its
  // corners.
  BlurPass(body, work, width, height, 512, widened(1));
  BlurPass(work, edge, width, height, 384, widened(2));
  BlurPass(edge, work, width, height, 384, widened(3));
  BlurPass(work, edge, width, height, 384, widened(4));
}

}  // namespace orvo
