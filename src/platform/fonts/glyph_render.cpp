// Glyphs through FreeType's anti-aliasing rasteriser, and plain text lines.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <array>
#include <string>
#include <vector>

#include "platform/files/cp932.h"
#include "platform/files/text_convert.h"
#include "platform/fonts/font_internal.h"
#include "platform/fonts/fonts.h"

namespace orvo::platform {
namespace {

// Adding 127 before the division rounds to the nearest level: coverage 1 gives 191 / 255 = 0,
// coverage 2 gives 255 / 255 = 1, and 255 gives 16447 / 255 = 64, the highest level.
constexpr std::array<uint8_t, 256> kLevelOfCoverage = [] {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>((v * 64 + 127) / 255);
  return table;
}();

// FreeType counts 64 units to a pixel here. Adding 32 before the shift rounds to the nearest
// pixel, halves up: 96 (1.5 pixels) gives 128 >> 6 = 2.
int WholePixels(FT_Pos pos26dot6) { return static_cast<int>((pos26dot6 + 32) >> 6); }

// The size belongs to the face, so all users of a handle share it. It is marked as 0 before the
// call, so that after a failure the next request tries again instead of trusting a stale size.
bool SetSize(OpenFace& f, int size) {
  if (f.size == size) return true;
  f.size = 0;
  if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(size)) != 0) return false;
  f.size = size;
  return true;
}

// The glyph of `character` rendered into the face's slot as 8-bit coverage;
// nullptr when the font lacks it or cannot render it. A box larger than any
// sane glyph of the size is refused, so the caller's copies stay bounded.
FT_GlyphSlot RenderSlot(int font, int size, char32_t character) {
  OpenFace* f = GetOpenFace(font);
  size = ClampGlyphSize(size);
  if (!f || !SetSize(*f, size)) return nullptr;
  const FT_UInt index = FT_Get_Char_Index(f->face, character);
  if (index == 0) return nullptr;  // the missing-glyph box is never drawn
  // Embedded bitmaps are passed over because the steps below need an outline to thicken and to
  // render in grey.
  if (FT_Load_Glyph(f->face, index, FT_LOAD_NO_BITMAP) != 0) return nullptr;
  // The slot is the face's own and the next glyph loaded overwrites it, so callers must finish
  // with it before they call RenderSlot for this face again.
  FT_GlyphSlot slot = f->face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  // Thickening reshapes the outline, so it has to come before rendering; it also widens the
  // advance that callers read from the slot.
  if (f->thicken) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  const FT_Bitmap& bitmap = slot->bitmap;
  const unsigned limit = 4u * static_cast<unsigned>(size) + 64u;
  if (bitmap.width > limit || bitmap.rows > limit) return nullptr;
  // Callers read one byte a pixel and step down the rows by a positive pitch. A blank glyph has no
  // rows and passes untested.
  if (bitmap.rows > 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0))
    return nullptr;
  return slot;
}

// Reads the size last set on the face, so it is meaningful only after RenderSlot has succeeded for
// the wanted size; before any size is set it gives 0.
int Ascent(int font) {
  const OpenFace* f = GetOpenFace(font);
  return f && f->size > 0 ? WholePixels(f->face->size->metrics.ascender) : 0;
}

// Returns 0 for a code without a character. Code 0x82A0 is split into the bytes 0x82 and 0xA0 and
// gives U+3042; a code below 0x100 is converted as its low byte alone.
char32_t Cp932CodePoint(uint16_t code) {
  if (code < 0x20 || code == 0x7F) return 0;
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  const std::string utf8 =
      Cp932ToUtf8(code < 0x100 ? std::string_view(bytes + 1, 1) : std::string_view(bytes, 2));
  size_t pos = 0;
  char32_t point = 0;
  if (!NextCodePoint(utf8, &pos, &point) || pos != utf8.size() || point == 0xFFFD) return 0;
  return point;
}

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

struct TextChar {
  char32_t point = 0;
  int units = 0;  // half-width units
};

// Takes the next character off the text, passing over control characters;
// false at its end. A character without a Unicode form gives point 0 with
// its units.
bool NextChar(std::string_view text, int encoding, size_t* pos, TextChar* out) {
  while (*pos < text.size()) {
    if (encoding == kTextUtf8) {
      char32_t point = 0;
      if (!NextCodePoint(text, pos, &point) || IsControl(point)) continue;
      // Latin-1 and the half-width katakana block take one unit, everything else two, so a Greek
      // letter counts as wide.
      const bool narrow = point < 0x100 || (point >= 0xFF61 && point <= 0xFF9F);
      *out = {point, narrow ? 1 : 2};
      return true;
    }
    const auto lead = static_cast<unsigned char>(text[*pos]);
    // This test has to precede IsControl, which would otherwise drop the lead bytes 0x81 to 0x9F
    // as control characters.
    if (IsCp932LeadByte(lead)) {
      // A lead byte with no trail byte ends the text and draws nothing.
      if (*pos + 1 >= text.size()) {
        *pos = text.size();
        return false;
      }
      const auto trail = static_cast<unsigned char>(text[*pos + 1]);
      *pos += 2;
      *out = {Cp932CodePoint(static_cast<uint16_t>(lead << 8 | trail)), 2};
      return true;
    }
    *pos += 1;
    if (IsControl(lead)) continue;
    *out = {Cp932CodePoint(lead), 1};
    return true;
  }
  return false;
}

// Lays the line out, pen from 0, calling draw(slot, penX) for every glyph
// that rendered; returns the width.
template <typename Draw>
int LayOut(std::string_view text, const TextStyle& style, Draw draw) {
  const int size = ClampGlyphSize(style.size);
  int pen = 0;
  size_t pos = 0;
  TextChar c;
  while (NextChar(text, style.encoding, &pos, &c)) {
    FT_GlyphSlot slot = c.point != 0 ? RenderSlot(style.font, size, c.point) : nullptr;
    if (slot) draw(slot, pen);
    // With a pitch of 8 a double-byte character moves the pen 16 pixels, drawn or not. Without
    // one, a missing wide character at size 16 moves it 2 * 16 / 2 = 16.
    if (style.halfWidthPitch > 0)
      pen += c.units * style.halfWidthPitch;
    else
      pen += slot ? WholePixels(slot->advance.x) : c.units * size / 2;
  }
  return pen;
}

// Empties the glyph, keeping the room its levels had for the next render.
void Clear(Glyph* g) {
  std::vector<uint8_t> room = std::move(g->levels);
  room.clear();
  *g = Glyph{};
  g->levels = std::move(room);
}

bool Drawable(const SoftImage& image) {
  return !image.paletted && image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<size_t>(image.width) * image.height;
}

}  // namespace

bool RenderGlyph(int font, int size, char32_t character, Glyph* out) {
  Clear(out);
  FT_GlyphSlot slot = RenderSlot(font, size, character);
  if (!slot) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  out->width = static_cast<int>(bitmap.width);
  out->height = static_cast<int>(bitmap.rows);
  // Rounds up to a multiple of 4: width 5 gives 8, width 8 stays 8.
  out->pitch = (out->width + 3) & ~3;
  out->originX = slot->bitmap_left;
  out->originY = slot->bitmap_top;
  out->advance = WholePixels(slot->advance.x);
  // Has to follow RenderSlot, which sets the size that Ascent reads.
  out->ascent = Ascent(font);
  // The zero fill leaves the padding columns at level 0, as the loop writes only the glyph's own
  // width.
  out->levels.assign(static_cast<size_t>(out->pitch) * out->height, 0);
  for (int row = 0; row < out->height; ++row) {
    const uint8_t* from = bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch;
    uint8_t* to = out->levels.data() + static_cast<size_t>(row) * out->pitch;
    for (int col = 0; col < out->width; ++col) to[col] = kLevelOfCoverage[from[col]];
  }
  return true;
}

bool RenderCp932Glyph(int font, int size, uint16_t code, Glyph* out) {
  const char32_t point = Cp932CodePoint(code);
  if (point == 0) {
    Clear(out);
    return false;
  }
  return RenderGlyph(font, size, point, out);
}

int TextWidth(std::string_view text, const TextStyle& style) {
  if (!GetOpenFace(style.font)) return -1;
  // The glyphs are rendered even for measuring, because the advance comes from the slot; the width
  // therefore matches what DrawText returns.
  return LayOut(text, style, [](FT_GlyphSlot, int) {});
}

int DrawText(SoftImage& image, int x, int y, std::string_view text, const TextStyle& style) {
  if (!GetOpenFace(style.font) || !Drawable(image)) return -1;
  if (style.align == kAlignCentre) x -= TextWidth(text, style) / 2;
  int baseline = y;  // set from the font once its size is set
  bool baselineSet = false;
  return LayOut(text, style, [&](FT_GlyphSlot slot, int pen) {
    // LayOut calls back only after RenderSlot has set the size, so the first glyph drawn is the
    // earliest moment at which the ascent is right for this style.
    if (!baselineSet) {
      baseline = y + Ascent(style.font);
      baselineSet = true;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = x + pen + slot->bitmap_left;
    const int top = baseline - slot->bitmap_top;
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
      const int dy = top + row;
      if (dy < 0 || dy >= image.height) continue;
      const uint8_t* from = bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch;
      for (int col = 0; col < static_cast<int>(bitmap.width); ++col) {
        const int dx = left + col;
        const uint32_t v = from[col];
        if (v == 0 || dx < 0 || dx >= image.width) continue;
        // Replaces the pixel rather than blending: coverage 0x80 with colour 0xFFFF0000 stores
        // 0x80800000.
        image.at(dx, dy) = (v * 0x01010101u) & style.colour;
      }
    }
  });
}

}  // namespace orvo::platform
