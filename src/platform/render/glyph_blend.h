#pragma once
// Glyph rows blended straight from their two 8-bit planes in one colour: the
// body (a grey level scaled by the colour) over the frame through the edge as
// alpha. The bytes are exactly those of drawing the glyph's 32-bit picture
// (body in the three colour bytes, edge in alpha) transparently, with the
// colour as draw brightness and Alpha blending at the opacity (compositor.h):
// per channel, with b the body, e the edge, p the opacity, d the frame byte,
//   a   = Div255(e * p)
//   s   = Div255(b * colour channel)
//   out = Div255(s * a + d * (255 - a))
// and pixels of edge 0 left alone. The frame stays opaque.
#include <cstdint>

namespace orvo::platform {

// A glyph rectangle: `rows` rows of `width` pixels, the planes' rows
// `srcStride` bytes apart, the frame's `dstStride` pixels apart.
struct GlyphRows {
  uint32_t* dst = nullptr;
  int dstStride = 0;
  const uint8_t* body = nullptr;
  const uint8_t* edge = nullptr;
  int srcStride = 0;
  int width = 0, rows = 0;
};

struct GlyphBlender;
using GlyphKernel = void (*)(const GlyphBlender& blender, const GlyphRows& rows);

struct GlyphBlender {
  GlyphKernel kernel = nullptr;          // nullptr: nothing shows (opacity 0)
  uint16_t bright[3] = {255, 255, 255};  // B, G, R multipliers
  uint16_t parameter = 255;
};

// `colour` 0x??RRGGBB; opacity clamps to 0..255. `level` is a SimdLevel
// (compositor.h): every level gives the same bytes.
GlyphBlender MakeGlyphBlender(uint32_t colour, int opacity);
GlyphBlender MakeGlyphBlenderFor(uint32_t colour, int opacity, int level);

inline void BlendGlyphRows(const GlyphBlender& blender, const GlyphRows& rows) {
  if (blender.kernel && rows.width > 0 && rows.rows > 0) blender.kernel(blender, rows);
}

inline void BlendGlyphRow(const GlyphBlender& blender, uint32_t* dst, const uint8_t* body,
                          const uint8_t* edge, int count) {
  BlendGlyphRows(blender, {dst, count, body, edge, count, count, 1});
}

}  // namespace orvo::platform
