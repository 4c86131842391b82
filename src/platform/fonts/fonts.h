#pragma once
// Fonts: finding the installed font a game names, rendering single glyphs as
// grey-level bitmaps for the glyph atlas, and writing plain text into soft
// images for the system screens. FreeType renders, fontconfig finds the
// fonts. Main thread only.
//
// Names. Games ask for Windows fonts ("ＭＳ 明朝", "MS Gothic", "メイリオ"). A
// request tries, in order: the pairs of the setting FONT_MAP, the name itself
// as an installed family, then the built-in stand-ins (IPA Mincho for the
// Mincho faces, IPA Gothic for the Gothic ones, the P variants for the
// proportional ones, Noto Sans CJK JP or else IPA P Gothic for Meiryo). Names
// compare with full-width letters, digits and spaces read as their ASCII
// forms, ASCII letter case ignored and blanks dropped, so "ＭＳ　ゴシック",
// "MS ゴシック" and "msゴシック" are the same request. Only fonts that cover
// Japanese (fontconfig language "ja") are taken; anything else falls back to
// the first installed of IPA Gothic, IPA P Gothic, IPA Mincho, IPA P Mincho
// and Noto Sans CJK JP, else to the first Japanese font listed, never to a
// font that shows boxes.
//
// FONT_MAP lives in the common settings key ("Software\Dovrasoft", section
// "ORVO"): pairs "name=family" separated by ';', for example
// "ＭＳ 明朝=IPAexMincho;Meiryo=Noto Sans CJK JP". A name may appear in several
// pairs; they are tried in the order written. Pairs without '=' or with an
// empty side are ignored.
//
// Sizes. A size is the font's em height in pixels (the size the Windows fonts
// the games name are drawn at, since their line height equals their em).
// Sizes are clamped to 1..kMaxGlyphSize; callers that keep planes per size
// size them from ClampGlyphSize(size).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/soft_image.h"

namespace orvo::platform {

inline constexpr std::string_view kFontSettingsKey = "Software\\Dovrasoft";
inline constexpr std::string_view kFontSettingsSection = "ORVO";
inline constexpr std::string_view kFontMapSetting = "FONT_MAP";

// Three times the largest message font size: the largest size tag.
inline constexpr int kMaxGlyphSize = 288;
constexpr int ClampGlyphSize(int size) {
  return size < 1 ? 1 : (size > kMaxGlyphSize ? kMaxGlyphSize : size);
}

// The family names a request tries, in order (UTF-8; the stand-in table
// extended by a FONT_MAP value given here as CP932). Pure: reads no setting.
std::vector<std::string> FontFamilyCandidates(std::string_view nameCp932,
                                              std::string_view fontMapCp932);

// Installed fonts that cover Japanese, one name a family in CP932: the
// family's Japanese name where the font has one ("IPAゴシック"), else its
// first name; sorted by bytes, no duplicates. Families whose names have no
// CP932 form are left out. Read once a run (after ResetFonts, again).
std::vector<std::string> ListJapaneseFonts();

// Font handles are ints, -1 for none; they stay valid for the run. Opening
// the same installed face with the same boldness again gives the same handle.
struct FontChoice {
  int font = -1;
  std::string family;  // CP932: the family used, as ListJapaneseFonts names it
  bool fellBack = false;
  // CP932, for the caller to report: set the first time in a run that a name
  // falls back, and every time no Japanese font is installed at all (font -1).
  std::string notice;
};
// Bold takes the family's bold face, or thickens the regular one.
[[nodiscard]] FontChoice OpenFont(std::string_view nameCp932, bool bold);

// Starts reading the installed fonts on a thread of its own, so that the
// first font asked for does not wait for fontconfig's start (its settings
// files and caches); the first call that needs the list takes it. At most
// once a run; nothing happens when the list is read already or being read.
void StartReadingFontCatalog();

// Closes every font and forgets the font list and the notices given (tests).
void ResetFonts();

// One glyph as the atlas takes it: the black box (the smallest rectangle
// holding the glyph's pixels) as grey levels 0..64, rows padded to 4 bytes,
// and its place relative to the pen on the baseline. FreeType's 0..255
// coverage v becomes level (v * 64 + 127) / 255 (nearest, halves up).
struct Glyph {
  int width = 0, height = 0;    // black box; 0 x 0 for a blank (a space)
  int pitch = 0;                // bytes a row: width rounded up to a multiple of 4
  int originX = 0;              // pen to the box's left column (may be negative)
  int originY = 0;              // baseline up to the box's top row
  int advance = 0;              // pen advance, whole pixels
  int ascent = 0;               // the font's ascent at this size: top of the line to baseline
  std::vector<uint8_t> levels;  // pitch * height, rows top to bottom
};

// False (and *out cleared) for an unknown font handle or a character the font
// does not have; a blank character succeeds with an empty box and its advance.
[[nodiscard]] bool RenderGlyph(int font, int size, char32_t character, Glyph* out);
// The character of a CP932 code: single-byte codes as they are, double-byte
// codes as lead * 256 + trail. Codes below 32, 127 and codes with no Unicode
// form render nothing (false).
[[nodiscard]] bool RenderCp932Glyph(int font, int size, uint16_t code, Glyph* out);

// Plain text into a 32-bit soft image, one line. Each pixel a glyph covers
// (coverage v 1..255) becomes (v * 0x01010101) AND colour: the coverage
// scales every byte, alpha included; other pixels are left alone. The line's
// top is y; glyphs sit on the baseline y + ascent. Control characters are
// skipped; characters the font lacks draw nothing and advance by their
// half-width units (a double-byte or wide character is 2) * size / 2.
inline constexpr int kTextCp932 = 0;
inline constexpr int kTextUtf8 = 1;
inline constexpr int kAlignLeft = 0;    // x is the line's left edge
inline constexpr int kAlignCentre = 1;  // x is the line's centre
struct TextStyle {
  int font = -1;
  int size = 16;
  uint32_t colour = 0xFFFFFFFF;  // ARGB
  int encoding = kTextCp932;
  int align = kAlignLeft;
  // > 0: the pen moves this many pixels a half-width unit; 0: each glyph's
  // own advance.
  int halfWidthPitch = 0;
};
// The line's width in pixels; -1 for an unknown font.
int TextWidth(std::string_view text, const TextStyle& style);
// Draws (clipped to the image) and returns the line's width; -1, drawing
// nothing, for an unknown font or an image that is paletted or whose pixels
// do not match its size.
int DrawText(SoftImage& image, int x, int y, std::string_view text, const TextStyle& style);

}  // namespace orvo::platform
