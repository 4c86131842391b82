#pragma once
// The glyph atlas: every single-byte and double-byte CP932 character of the
// message font at the message size, pre-rendered as two 8-bit planes per cell
// (the white body and a soft dark edge around it), built once and kept in the
// game folder's _FONTSET.OVD. Glyphs of other sizes (size tags, ruby, some
// system screens) are rendered on demand the same way.
//
// Geometry: message font size s (the configured size plus FONT_ADJ, 8..96),
// cell width s + 12, cell height s + 22; a cell is the body plane followed by
// the edge plane, row by row. A large glyph of size z (1..288) has its own
// planes of (z + 12) x (z + 20).
//
// On screen a glyph pixel is the 32-bit value with the body in all three
// colour bytes and the edge in alpha; drawn with the text colour as draw
// brightness and alpha blending, the body shows in the colour and the edge as
// a dark outline.
//
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/soft_image.h"
#include "text/glyph_planes.h"

namespace orvo {

struct GameConfig;

inline constexpr int kAtlasCellCount = 9264;
inline constexpr int kMinMessageFontSize = 8;
inline constexpr int kMaxMessageFontSize = 96;
inline constexpr int kMaxLargeGlyphSize = 3 * kMaxMessageFontSize;

// The 83 hiragana 0x829F..0x82F1 share pre-made images (hiragana index
// code - kFirstHiragana).
inline constexpr uint16_t kFirstHiragana = 0x829F;
inline constexpr int kHiraganaCount = 83;
// ◆, drawn as the heart picture when the configuration's heart option is on.
inline constexpr uint16_t kHeartCode = 0x819F;
inline constexpr int kHeartPictureSide = 64;

struct AtlasGeometry {
  int fontSize = 0;    // s, pixels
  int cellWidth = 0;   // s + 12
  int cellHeight = 0;  // s + 22
  int cellBytes = 0;   // 2 * cellWidth * cellHeight
};
AtlasGeometry GeometryForSize(int fontSize);  // the size clamped to 8..96
// The geometry of the atlas in use (zero before SetUpGlyphAtlas).
const AtlasGeometry& Geometry();

// The cell of a character code, -1 for a code outside the atlas. Single-byte
// codes 32..223 are cells 0..191; double-byte codes (lead 0x81..0x9F or
// 0xE0..0xEF, trail 0x40..0xFC) follow from cell 192 in code order, 189
// cells a lead byte, so 0x8140 is 192, 0x889F is 1610 and 0xE040 is 6051.
int AtlasCellIndex(uint16_t code);

// Every code the atlas renders, in cell order: single-byte 32..126 and
// 161..223, double-byte leads 0x81..0x9F and 0xE0..0xEF with trails
// 0x40..0xFC except 0x7F (8994 codes; the other cells stay clear).
std::vector<uint16_t> AtlasCodes();

// A view of one glyph's two planes (width x height bytes each, rows top to
// bottom). Empty (body nullptr) for a code outside the atlas or before set-up.
// Views of atlas cells stay valid until the atlas is rebuilt or reset.
// `ink`, when `inkKnown`, bounds the pixels whose body or edge is non-zero
// (atlas cells and glyphs rendered on demand carry it; a draw measures the
// planes itself otherwise).
struct GlyphPlanes {
  const uint8_t* body = nullptr;
  const uint8_t* edge = nullptr;
  int width = 0;
  int height = 0;
  PlaneBox ink;
  bool inkKnown = false;
  bool empty() const { return body == nullptr; }
};
GlyphPlanes AtlasGlyph(uint16_t code);

// A glyph rendered on demand at pixel size z (clamped to 1..288) in a
// (z + 12) x (z + 20) cell, custom character pictures and the heart included.
struct LargeGlyph {
  int size = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> body, edge;
  PlaneBox ink;  // measured by RenderLargeGlyph
  bool inkKnown = false;
  GlyphPlanes planes() const { return {body.data(), edge.data(), width, height, ink, inkKnown}; }
};
// False (with *out holding empty planes of the size's cell) for a code below
// 32, outside the atlas, or a character the font cannot render.
[[nodiscard]] bool RenderLargeGlyph(uint16_t code, int size, LargeGlyph* out);

// ORs a glyph into a 32-bit soft image with its top-left at (x, y): for each
// cell pixel inside the image, value = (body in the three colour bytes) AND
// colour, plus the edge in the alpha byte; the destination pixel is ORed with
// it. False for a paletted or malformed image (nothing drawn).
[[nodiscard]] bool OrGlyphInto(platform::SoftImage& image, const GlyphPlanes& glyph, int x, int y,
                               uint32_t colour);
// The same for an atlas code; codes up to 32 and codes outside the atlas
// draw nothing (and succeed).
[[nodiscard]] bool DrawAtlasGlyph(platform::SoftImage& image, uint16_t code, int x, int y,
                                  uint32_t colour);

// The glyph as an image of its own cell size: body in the colour bytes, edge
// in alpha (what a message glyph's image handle is made from).
platform::SoftImage GlyphImage(const GlyphPlanes& glyph);

// Draws a glyph into the frame with its top-left at (x, y): as drawing
// GlyphImage(glyph) transparently with draw brightness = the RGB of colour
// and alpha blending at `opacity` (0..255), byte for byte, without making an
// image. The source rectangle variant draws the part srcX, srcY, width x
// height of the glyph at (x, y) (clipped to the glyph), for the appearance
// effects that show part of a glyph.
void DrawGlyph(const GlyphPlanes& glyph, int x, int y, uint32_t colour, int opacity);
void DrawGlyphRect(const GlyphPlanes& glyph, int x, int y, int srcX, int srcY, int width,
                   int height, uint32_t colour, int opacity);

// Shared hiragana images, made from the atlas. Mode 0 at start-up, 1 after an
// image rebuild (image handles again from the kept soft images), 2 remakes the
// soft images and the handles (after the atlas was rebuilt). Mode 0 of the
// message page also resets its glyph items; that is the page's own step.
inline constexpr int kHiraganaAtStartup = 0;
inline constexpr int kHiraganaAfterRebuild = 1;
inline constexpr int kHiraganaRemake = 2;
void MakeHiraganaImages(int mode);
// Image handle and soft-image handle of hiragana index 0..82; -1 before they
// are made or for an index out of range.
int HiraganaImage(int index);
int HiraganaSoftImage(int index);

// Custom character pictures (the system setting GAIJI): a string of
// double-byte characters, each drawn from the picture whose resource name is
// that character. Single-byte and malformed characters are skipped. Takes
// effect for the atlas in use and every glyph rendered after.
void SetCustomCharacters(std::string_view cp932);
bool IsCustomCharacter(uint16_t code);

// The heart picture (64 x 64 grey levels 0..255, white heart on black), of
// the engine's own drawing.
std::span<const uint8_t> HeartPicture();
bool HeartSymbolOn();

// Installed fonts that can show the text (CP932 names), read at set-up.
const std::vector<std::string>& JapaneseFonts();

// Start-up: choose the font, open it, read _FONTSET.OVD when it matches the
// current settings or else build the atlas (with a progress bar in the window)
// and write the file. False only when no Japanese font is installed at all
// (the atlas is then blank and every glyph draws nothing).
[[nodiscard]] bool SetUpGlyphAtlas();
// Renders every cell again with the current font settings, writes them to the
// settings store and writes _FONTSET.OVD (the configuration screen after a
// font change). False when the file could not be written; the atlas in
// memory is used all the same.
[[nodiscard]] bool BuildGlyphAtlas();
// Writes to `file` the atlas a new player's first start of a game with this
// configuration builds (every font setting at its default, no custom
// characters yet: the engine lays those over the file's cells as it does
// over its own), so that the start finds it ready. Leaves the settings and
// the atlas in use as they were. False, writing nothing, when no Japanese
// font is installed or the file cannot be written.
[[nodiscard]] bool WriteNewPlayerGlyphAtlas(const GameConfig& config,
                                            const std::filesystem::path& file);
// Forgets the atlas, the hiragana images, the custom characters and the
// font list (start-up reset). The platform keeps its open fonts.
void ResetGlyphAtlas();

}  // namespace orvo
