// One glyph into its two planes: the font's outline (or a text line in
// bitmap mode), or the picture of a custom character or the heart, placed in
// the cell, then the body and edge planes.
#include <algorithm>
#include <vector>

#include "text/atlas_internal.h"
#include "text/glyph_planes.h"

namespace orvo {
namespace {

// The glyph as grey values with its place in the cell; `values` is kept
// between glyphs so that rendering allocates only when a glyph is larger.
struct PlacedGlyph {
  std::vector<uint8_t> values;
  GlyphBitmap bitmap;
};

platform::Glyph& OutlineScratch() {
  static platform::Glyph glyph;
  return glyph;
}

PlacedGlyph& PlacedScratch() {
  static PlacedGlyph placed;
  return placed;
}

// The outline as the operating system gives it: grey levels 0..64 in its
// black box, at x = the glyph origin, y = ascent - origin y - FONT_Y_ADJ + 6
// (the box's top row below the cell top).
bool OutlineGlyph(const GlyphStyle& style, uint16_t code, int size, PlacedGlyph* out) {
  platform::Glyph& g = OutlineScratch();
  if (!platform::RenderCp932Glyph(style.font, size, code, &g) || g.width == 0 || g.height == 0)
    return false;
  out->values.assign(g.levels.begin(), g.levels.end());
  out->bitmap = {out->values.data(), g.width,
                 g.height,           g.pitch,
                 g.originX,          g.ascent - g.originY - style.yAdjust + 6};
  return true;
}

// Bitmap mode: the character written as a text line at (0, 0) of a cleared
// canvas, read back cell-wide with its top 4 rows into the cell.
bool TextLineGlyph(const GlyphStyle& style, uint16_t code, int size, int width, int height,
                   PlacedGlyph* out) {
  platform::SoftImage canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  const std::string_view text =
      code < 0x100 ? std::string_view(bytes + 1, 1) : std::string_view(bytes, 2);
  platform::TextStyle line;
  line.font = style.font;
  line.size = size;
  line.colour = 0xFFFFFFFFu;
  if (platform::DrawText(canvas, 0, 0, text, line) < 0) return false;
  out->values.resize(canvas.pixels.size());
  bool any = false;
  for (size_t i = 0; i < canvas.pixels.size(); ++i) {
    out->values[i] = static_cast<uint8_t>(canvas.pixels[i] & 0xFF);  // the pixel's first byte
    any = any || out->values[i] != 0;
  }
  out->bitmap = {out->values.data(), width, height, width, 0, 4};
  return any;
}

// The heart picture resampled into ◆'s black box (tenths of a source pixel:
// the top-left sample weighted by both remainders' complements, its right
// and lower neighbours by the column and row remainders), 4 rows down.
void HeartGlyph(const GlyphStyle& style, int size, PlacedGlyph* out) {
  int w = size, h = size, x = 0;
  platform::Glyph& g = OutlineScratch();
  if (platform::RenderCp932Glyph(style.font, size, kHeartCode, &g) && g.width > 0 && g.height > 0) {
    w = g.width;
    h = g.height;
    x = g.originX;
  }
  const std::span<const uint8_t> heart = HeartPicture();
  auto p = [&](int row, int column) -> int {
    if (row >= kHeartPictureSide || column >= kHeartPictureSide) return 0;
    return heart[static_cast<size_t>(row) * kHeartPictureSide + column];
  };
  out->values.assign(static_cast<size_t>(w) * h, 0);
  for (int i = 0; i < h; ++i) {
    const int e = i * 640 / h;
    for (int j = 0; j < w; ++j) {
      const int o = j * 640 / w;
      const int value = (p(e / 10, o / 10) * (10 - e % 10 + 10 - o % 10) +
                         p(e / 10, o / 10 + 1) * (o % 10) + p(e / 10 + 1, o / 10) * (e % 10)) /
                        20;
      out->values[static_cast<size_t>(i) * w + j] = static_cast<uint8_t>(value);
    }
  }
  out->bitmap = {out->values.data(), w, h, w, x, 4};
}

// A custom character's picture scaled by nearest neighbour to
// (width - 8) x (height - 10), 4 rows down; the first byte of each pixel.
void PictureGlyph(const platform::SoftImage& picture, int width, int height, PlacedGlyph* out) {
  const int w = std::max(1, width - 8), h = std::max(1, height - 10);
  out->values.assign(static_cast<size_t>(w) * h, 0);
  for (int row = 0; row < h; ++row) {
    const int from = static_cast<int>(static_cast<int64_t>(row) * picture.height / h);
    for (int column = 0; column < w; ++column) {
      const int col = static_cast<int>(static_cast<int64_t>(column) * picture.width / w);
      out->values[static_cast<size_t>(row) * w + column] =
          static_cast<uint8_t>(picture.at(col, from) & 0xFF);
    }
  }
  out->bitmap = {out->values.data(), w, h, w, 0, 4};
}

}  // namespace

bool RenderGlyphPlanes(const GlyphStyle& style, uint16_t code, int size, uint8_t* body,
                       uint8_t* edge, uint8_t* work, int width, int height) {
  const int z = size > 0 ? platform::ClampGlyphSize(size) : style.fontSize;
  const int lift = size > 0 ? z / 8 : style.fontSize / 3;
  PlacedGlyph& placed = PlacedScratch();
  bool drawn = false;
  if (const platform::SoftImage* picture = CustomCharacterPicture(code)) {
    PictureGlyph(*picture, width, height, &placed);
    drawn = true;
  } else if (code == kHeartCode && HeartSymbolOn()) {
    HeartGlyph(style, z, &placed);
    drawn = true;
  } else if (code >= 32) {
    drawn = style.bitmapMode ? TextLineGlyph(style, code, z, width, height, &placed)
                             : OutlineGlyph(style, code, z, &placed);
    if (drawn && style.meiryo) placed.bitmap.y -= lift;
  }
  if (!drawn) {
    const size_t bytes = static_cast<size_t>(width) * height;
    std::fill_n(body, bytes, uint8_t{0});
    std::fill_n(edge, bytes, uint8_t{0});
    return false;
  }
  placed.bitmap.y = std::max(0, placed.bitmap.y);
  const PlaneBox box = PlaceBody(placed.bitmap, body, width, height);
  MakeEdgePlane(body, edge, work, width, height, box);
  return true;
}

}  // namespace orvo
