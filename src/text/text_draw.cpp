/*
 * Writes CP932 text into soft images one glyph at a time, moving x by each character's half-width
 * units times pitch / 2. The plain and large writers walk the text with NextTextChar, so brackets
 * are handled as ordinary characters. Centred text goes through NextShownChar, which passes tags
 * to a callback; VisibleUnits measures with that same walk, so the measured width and the drawn
 * characters agree on what counts as a tag.
 */
#include "text/text_draw.h"

#include "state/engine/global.h"
#include "text/atlas.h"
#include "text/atlas_internal.h"
#include "text/text_walk.h"

namespace orvo {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A tag at pos: its length (through its "]"), 0 when "[" opens no tag.
size_t TagLength(std::string_view text, size_t pos) {
  // Steps by whole characters, because a double-byte character may have 0x5D, the code of "]", as
  // its trail byte: 0x835D does not end the tag.
  size_t at = pos + 1;
  TextChar c;
  while (NextTextChar(text, &at, &c))
    if (c.code == ']') return at - pos;
  return 0;
}

// "[C rgb]": the colour it sets (alpha from `colour`), or false.
bool ColourTag(std::string_view tag, uint32_t colour, uint32_t* out) {
  // The size test comes first, so indexes up to 6 are valid below. "[C f80]" has 7 bytes and gives
  // red 240, green 128 and blue 0.
  if (tag.size() != 7 || tag[1] != 'C' || tag[2] != ' ') return false;
  const int r = HexDigit(tag[3]), g = HexDigit(tag[4]), b = HexDigit(tag[5]);
  if (r < 0 || g < 0 || b < 0 || tag[6] != ']') return false;
  *out = (colour & 0xFF000000u) | uint32_t(r * 16) << 16 | uint32_t(g * 16) << 8 | uint32_t(b * 16);
  return true;
}

// The next character that shows, handing each tag passed on the way to
// onTag; false at the end of the text.
template <typename OnTag>
bool NextShownChar(std::string_view text, size_t* pos, TextChar* c, OnTag onTag) {
  for (;;) {
    const size_t start = *pos;
    if (!NextTextChar(text, pos, c)) return false;
    const size_t tag = c->code == '[' ? TagLength(text, start) : 0;
    if (tag == 0) return true;
    onTag(text.substr(start, tag));
    *pos = start + tag;
  }
}

}  // namespace

bool DrawTextInto(platform::SoftImage& image, std::string_view text, int x, int y, uint32_t colour,
                  int pitch) {
  if (!CanDrawInto(image)) return false;
  size_t pos = 0;
  TextChar c;
  while (NextTextChar(text, &pos, &c)) {
    const int advance = c.units * pitch / 2;
    if (x + advance > image.width) break;
    (void)DrawAtlasGlyph(image, c.code, x, y, colour);
    x += advance;
  }
  return true;
}

bool DrawTextInTextColour(platform::SoftImage& image, std::string_view text, int x, int y,
                          int pitch) {
  return DrawTextInto(image, text, x, y, static_cast<uint32_t>(SystemFlags[S::messageColour]),
                      pitch);
}

int VisibleUnits(std::string_view text) {
  int units = 0;
  size_t pos = 0;
  TextChar c;
  while (NextShownChar(text, &pos, &c, [](std::string_view) {})) units += c.units;
  return units;
}

bool DrawCentredText(platform::SoftImage& image, std::string_view text, int y, int pitch,
                     uint32_t colour) {
  if (!CanDrawInto(image)) return false;
  // The product is taken in 64 bits so that a long text cannot overflow it. 10 units at pitch 24
  // are 120 pixels, which start at x = 260 in an image 640 wide.
  const int64_t width = int64_t{VisibleUnits(text)} * pitch / 2;
  if (width > image.width) return true;
  int x = static_cast<int>((image.width - width) / 2);
  size_t pos = 0;
  TextChar c;
  // ColourTag writes its result only on success, so any other tag leaves the current colour in
  // force.
  auto tag = [&](std::string_view t) { (void)ColourTag(t, colour, &colour); };
  while (NextShownChar(text, &pos, &c, tag)) {
    const int advance = c.units * pitch / 2;
    if (x + advance > image.width) break;
    (void)DrawAtlasGlyph(image, c.code, x, y, colour);
    x += advance;
  }
  return true;
}

bool DrawLargeText(platform::SoftImage& image, std::string_view text, int x, int y, uint32_t colour,
                   int size, int pitch) {
  if (!CanDrawInto(image)) return false;
  constexpr uint16_t kFullWidthSpace = 0x8140;
  LargeGlyph glyph;
  size_t pos = 0;
  TextChar c;
  while (NextTextChar(text, &pos, &c)) {
    // Alpha is forced to 255 here, while the other writers pass the caller's alpha on.
    if (c.code != kFullWidthSpace && RenderLargeGlyph(c.code, size * 4 / 5, &glyph))
      (void)OrGlyphInto(image, glyph.planes(), x, y, colour | 0xFF000000u);
    x += c.units * pitch / 2;
  }
  return true;
}

}  // namespace orvo
