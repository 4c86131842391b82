#pragma once
// What the message page and the window need of the glyph atlas, as one table
// of operations: the glyph of a code, glyphs rendered on demand, and the
// draws. engine/wiring.cpp points it at the atlas; tests put glyphs of their
// own here, so that layout and reveal run without fonts. An empty entry
// gives no glyph and draws nothing.
#include <cstdint>

#include "platform/render/soft_image.h"
#include "text/atlas.h"

namespace orvo {

struct GlyphServiceTable {
  // The atlas cell geometry in use (zero before the atlas is set up).
  const AtlasGeometry& (*geometry)() = nullptr;
  // The atlas glyph of a code; empty for codes outside the atlas.
  GlyphPlanes (*cell)(uint16_t code) = nullptr;
  // A glyph of pixel size `size` rendered on demand.
  bool (*renderLarge)(uint16_t code, int size, LargeGlyph* out) = nullptr;
  // Into the frame: the whole glyph, or the part srcX, srcY, width x height,
  // in the colour's RGB at `opacity`.
  void (*draw)(const GlyphPlanes& glyph, int x, int y, uint32_t colour, int opacity) = nullptr;
  void (*drawRect)(const GlyphPlanes& glyph, int x, int y, int srcX, int srcY, int width,
                   int height, uint32_t colour, int opacity) = nullptr;
  // The glyph as a picture of its own (body in the colours, edge in alpha).
  platform::SoftImage (*image)(const GlyphPlanes& glyph) = nullptr;
};
extern GlyphServiceTable GlyphService;

// The table pointed at the glyph atlas (the engine's wiring).
GlyphServiceTable AtlasGlyphService();

// The table's operations with their empty answers.
AtlasGeometry CellGeometry();  // the message font size's geometry before set-up
GlyphPlanes CellGlyph(uint16_t code);
[[nodiscard]] bool RenderOnDemand(uint16_t code, int size, LargeGlyph* out);

}  // namespace orvo
