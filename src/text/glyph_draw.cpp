// Glyph planes into soft images and the frame, and the shared hiragana
// images.
#include <algorithm>

#include "platform/render/clip.h"
#include "platform/render/draw.h"
#include "platform/render/glyph_blend.h"
#include "text/atlas_internal.h"

namespace orvo {
namespace {

// The pixels the widest glyph loop takes at a time.
constexpr int64_t kRowGroup = 16;

// A glyph pixel: the body in the three colour bytes, the edge in alpha.
inline uint32_t GlyphPixel(uint8_t body, uint8_t edge) {
  return uint32_t{body} * 0x010101u | uint32_t{edge} << 24;
}

}  // namespace

bool OrGlyphInto(platform::SoftImage& image, const GlyphPlanes& glyph, int x, int y,
                 uint32_t colour) {
  if (!CanDrawInto(image)) return false;
  if (glyph.empty()) return true;
  int64_t dstX = x, srcX = 0, width = glyph.width;
  int64_t dstY = y, srcY = 0, height = glyph.height;
  platform::ClipAxis(dstX, srcX, width, glyph.width, image.width);
  platform::ClipAxis(dstY, srcY, height, glyph.height, image.height);
  for (int64_t row = 0; row < height; ++row) {
    const size_t from = static_cast<size_t>((srcY + row) * glyph.width + srcX);
    const uint8_t* body = glyph.body + from;
    const uint8_t* edge = glyph.edge + from;
    uint32_t* out = &image.pixels[static_cast<size_t>((dstY + row) * image.width + dstX)];
    for (int64_t i = 0; i < width; ++i)
      out[i] |= (uint32_t{body[i]} * 0x010101u & colour) | uint32_t{edge[i]} << 24;
  }
  return true;
}

bool DrawAtlasGlyph(platform::SoftImage& image, uint16_t code, int x, int y, uint32_t colour) {
  if (code <= 32) return CanDrawInto(image);
  return OrGlyphInto(image, AtlasGlyph(code), x, y, colour);
}

platform::SoftImage GlyphImage(const GlyphPlanes& glyph) {
  platform::SoftImage image;
  if (glyph.empty() || glyph.width <= 0 || glyph.height <= 0) return image;
  image.width = glyph.width;
  image.height = glyph.height;
  image.pixels.resize(static_cast<size_t>(glyph.width) * glyph.height);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = GlyphPixel(glyph.body[i], glyph.edge[i]);
  return image;
}

void DrawGlyph(const GlyphPlanes& glyph, int x, int y, uint32_t colour, int opacity) {
  DrawGlyphRect(glyph, x, y, 0, 0, glyph.width, glyph.height, colour, opacity);
}

// The same blend as drawing the glyph's image handle, straight from the
// planes and only over the glyph's ink: pixels outside it have edge 0, which
// the blend leaves alone.
void DrawGlyphRect(const GlyphPlanes& glyph, int x, int y, int srcX, int srcY, int width,
                   int height, uint32_t colour, int opacity) {
  if (glyph.empty() || opacity <= 0) return;
  const PlaneBox ink =
      glyph.inkKnown ? glyph.ink : InkBox(glyph.body, glyph.edge, glyph.width, glyph.height);
  if (ink.empty()) return;
  // Clipped to the ink (which lies inside the glyph: the part inside lands
  // where it would without clipping) and to the frame; source positions
  // counted from the ink's corner while clipping.
  int64_t sx = int64_t{srcX} - ink.firstColumn, sy = int64_t{srcY} - ink.firstRow;
  int64_t w = width, h = height;
  int64_t dx = x, dy = y;
  platform::SoftImage& frame = platform::Frame();
  platform::ClipAxis(dx, sx, w, ink.lastColumn - ink.firstColumn + 1, frame.width);
  platform::ClipAxis(dy, sy, h, ink.lastRow - ink.firstRow + 1, frame.height);
  if (w <= 0 || h <= 0) return;
  sx += ink.firstColumn;
  sy += ink.firstRow;
  // Rows run on to a whole number of vector groups where the glyph and the
  // frame have room: past the ink the edge is 0, which leaves the frame as
  // it is, and the loops skip the short tail they would do one by one.
  if (sx + w > ink.lastColumn) {
    const int64_t room = std::min<int64_t>(glyph.width - sx, frame.width - dx);
    w = std::min(room, (w + kRowGroup - 1) / kRowGroup * kRowGroup);
  }
  const platform::GlyphBlender blender = platform::MakeGlyphBlender(colour, std::min(opacity, 255));
  const size_t from = static_cast<size_t>(sy * glyph.width + sx);
  platform::BlendGlyphRows(blender, {&frame.pixels[static_cast<size_t>(dy * frame.width + dx)],
                                     frame.width, glyph.body + from, glyph.edge + from, glyph.width,
                                     static_cast<int>(w), static_cast<int>(h)});
}

void MakeHiraganaImages(int mode) {
  AtlasRecord& a = Atlas();
  for (int i = 0; i < kHiraganaCount; ++i) {
    int& soft = a.hiraganaSoft[i];
    int& image = a.hiraganaImage[i];
    if (mode != kHiraganaAfterRebuild) {
      platform::DeleteSoftImage(soft);
      const auto code = static_cast<uint16_t>(kFirstHiragana + i);
      soft = platform::AdoptSoftImage(GlyphImage(AtlasGlyph(code)));
    }
    platform::DeleteImageHandle(image);
    image = platform::GetSoftImage(soft) ? platform::MakeImageHandle(soft) : -1;
  }
}

int HiraganaImage(int index) {
  return index >= 0 && index < kHiraganaCount ? Atlas().hiraganaImage[index] : -1;
}

int HiraganaSoftImage(int index) {
  return index >= 0 && index < kHiraganaCount ? Atlas().hiraganaSoft[index] : -1;
}

}  // namespace orvo
