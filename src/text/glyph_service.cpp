/*
 * Callers reach the atlas through one replaceable global table, and the wrappers here test an
 * entry for null before calling it.
 */
#include "text/glyph_service.h"

#include "state/engine/settings.h"

namespace orvo {

GlyphServiceTable GlyphService;

AtlasGeometry CellGeometry() {
  if (GlyphService.geometry) {
    const AtlasGeometry& g = GlyphService.geometry();
    // A zero cell width counts as no geometry, so layout still gets usable sizes before set-up.
    if (g.cellWidth > 0) return g;
  }
  return GeometryForSize(Registry.messageFontSize);
}

GlyphPlanes CellGlyph(uint16_t code) {
  return GlyphService.cell ? GlyphService.cell(code) : GlyphPlanes{};
}

GlyphServiceTable AtlasGlyphService() {
  GlyphServiceTable t;
  t.geometry = &Geometry;
  t.cell = &AtlasGlyph;
  t.renderLarge = &RenderLargeGlyph;
  t.draw = &DrawGlyph;
  t.drawRect = &DrawGlyphRect;
  t.image = &GlyphImage;
  return t;
}

bool RenderOnDemand(uint16_t code, int size, LargeGlyph* out) {
  // Without an entry this returns false and leaves `out` untouched.
  return GlyphService.renderLarge && GlyphService.renderLarge(code, size, out);
}

}  // namespace orvo
