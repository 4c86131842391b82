// The atlas geometry and the cell of each character code.
#include "text/atlas.h"

namespace orvo {

AtlasGeometry GeometryForSize(int fontSize) {
  const int s = fontSize < kMinMessageFontSize
                    ? kMinMessageFontSize
                    : (fontSize > kMaxMessageFontSize ? kMaxMessageFontSize : fontSize);
  AtlasGeometry g;
  g.fontSize = s;
  g.cellWidth = s + 12;
  g.cellHeight = s + 22;
  g.cellBytes = 2 * g.cellWidth * g.cellHeight;
  return g;
}

// Double-byte codes run lead by lead, 189 trail positions each (0x40..0xFC,
// 0x7F included so the arithmetic stays plain), from cell 192; the leads
// 0xE0..0xEF follow straight after 0x9F.
int AtlasCellIndex(uint16_t code) {
  if (code < 0x100) return code >= 32 && code <= 223 ? code - 32 : -1;
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  if (trail < 0x40 || trail > 0xFC) return -1;
  if (lead >= 0x81 && lead <= 0x9F) return trail + lead * 189 - 24445 + 192;
  if (lead >= 0xE0 && lead <= 0xEF) return trail + lead * 189 - 36541 + 192;
  return -1;
}

}  // namespace orvo
