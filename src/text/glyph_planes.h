#pragma once
// Turning a rendered glyph into the two planes of a cell: the body (grey
// levels 0..64 scaled to 0..255) and the edge (the body blurred four times).
// Pure functions over caller-owned planes of width x height bytes.
#include <cstdint>

namespace orvo {

// Grey level 0..64 (or any byte) to a body value: min(255, 4 * v).
constexpr uint8_t BodyOfLevel(int v) { return static_cast<uint8_t>(v >= 64 ? 255 : v * 4); }

// A rectangle of values to copy into a body plane at (x, y).
struct GlyphBitmap {
  const uint8_t* values = nullptr;
  int width = 0, height = 0;
  int pitch = 0;  // bytes a row
  int x = 0, y = 0;
};

// Rows and columns holding non-zero values (inclusive); empty when last < first.
struct PlaneBox {
  int firstRow = 0, lastRow = -1;
  int firstColumn = 0, lastColumn = -1;
  bool empty() const { return lastRow < firstRow; }
};

// The rows and columns where the body or the edge is non-zero.
PlaneBox InkBox(const uint8_t* body, const uint8_t* edge, int width, int height);

// Clears the body plane and copies the bitmap in through BodyOfLevel,
// dropping what falls outside the plane. Returns the box of non-zero values.
PlaneBox PlaceBody(const GlyphBitmap& bitmap, uint8_t* body, int width, int height);

// One blur pass: for every pixel not on the border, S = the 3 x 3
// neighbourhood with the four corners halved (rounded down) and the centre
// doubled; destination = 255 when weight * S >= 524288, else weight * S / 2048.
// Border pixels and pixels outside rows/columns of `box` keep their values.
// `box` is clamped to the interior.
void BlurPass(const uint8_t* src, uint8_t* dst, int width, int height, int weight, PlaneBox box);

// The edge plane of a body plane: body -> work at weight 512, work -> edge,
// edge -> work, work -> edge at 384. `box` bounds the body's non-zero values
// (each pass widens it by one pixel; everything outside stays 0). `work` is
// scratch of width x height bytes; both it and `edge` are cleared first.
void MakeEdgePlane(const uint8_t* body, uint8_t* edge, uint8_t* work, int width, int height,
                   PlaneBox box);

}  // namespace orvo
