#pragma once
// Shared by the atlas modules: how a glyph is rendered into its planes, the
// custom character pictures and the atlas record.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/mapped_file.h"
#include "platform/fonts/fonts.h"
#include "platform/render/soft_image.h"
#include "text/atlas.h"

namespace orvo {

// Font names in CP932: ＭＳ 明朝, ＭＳ ゴシック, メイリオ.
inline constexpr std::string_view kMincho = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";
inline constexpr std::string_view kGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
inline constexpr std::string_view kMeiryo = "\x83\x81\x83\x43\x83\x8a\x83\x49";

// A 32-bit image whose pixels match its size.
inline bool CanDrawInto(const platform::SoftImage& image) {
  return !image.paletted && image.width > 0 && image.height > 0 &&
         image.pixels.size() == static_cast<size_t>(image.width) * image.height;
}

// What a glyph's rendering depends on besides its code and size.
struct GlyphStyle {
  int font = -1;            // platform font handle
  int fontSize = 0;         // message size s
  int yAdjust = 0;          // FONT_Y_ADJ, subtracted from the glyph's top
  bool meiryo = false;      // the font asked for is "メイリオ": glyphs sit higher
  bool bitmapMode = false;  // FONT_PRIMITIVE: glyphs from a text line, not an outline
};

// Renders `code` into planes of width x height: size 0 at the message size
// (an atlas cell), else at that size (a large glyph). Custom characters and
// the heart replace the font's glyph. Planes left clear (false) when there is
// nothing to draw. `work` is scratch of width x height bytes.
[[nodiscard]] bool RenderGlyphPlanes(const GlyphStyle& style, uint16_t code, int size,
                                     uint8_t* body, uint8_t* edge, uint8_t* work, int width,
                                     int height);

// Renders the codes whose cells lie in first .. first + count - 1 into
// `cells` (count cells of the geometry, cleared by the caller); cells of no
// code stay clear. RenderAtlasCells does all 9264, with `showProgress` a bar
// in the window showing how far it got.
void RenderAtlasCellRange(uint8_t* cells, int first, int count, const AtlasGeometry& geometry,
                          const GlyphStyle& style);
void RenderAtlasCells(uint8_t* cells, const AtlasGeometry& geometry, const GlyphStyle& style,
                      bool showProgress);

// The picture of a custom character (32-bit), nullptr when the code is none.
const platform::SoftImage* CustomCharacterPicture(uint16_t code);
// One more custom character (32-bit picture); the caller renders the atlas
// overrides again.
void AddCustomCharacter(uint16_t code, platform::SoftImage picture);
// The codes SetCustomCharacters took, in order.
const std::vector<uint16_t>& CustomCharacterCodes();
void ForgetCustomCharacters();

constexpr std::array<int, kHiraganaCount> NoHandles() {
  std::array<int, kHiraganaCount> none{};
  none.fill(-1);
  return none;
}

// The atlas in use. Cells come from a read-only mapping of _FONTSET.OVD or,
// when no file could be written, from `built`. Custom characters and the
// heart are rendered afresh at every set-up into `overrides` (and written in
// place of the font's cells when a file is built), so that a file built with
// other settings for them still shows them as they are now.
struct AtlasRecord {
  AtlasGeometry geometry;
  GlyphStyle style;
  std::string fontName;            // CP932, the name asked for (the file header's)
  const uint8_t* cells = nullptr;  // kAtlasCellCount * geometry.cellBytes
  platform::MappedFile mapped;
  std::vector<uint8_t> built;  // kAtlasCellCount cells, when no file holds them
  bool heartOn = false;
  std::vector<int32_t> overrideOfCell;  // per cell: index into overrides, -1 none
  std::vector<std::vector<uint8_t>> overrides;
  std::array<int, kHiraganaCount> hiraganaSoft = NoHandles(), hiraganaImage = NoHandles();
  // Per cell, the box of its ink, measured the first time the cell is looked
  // up (the file has no room for it); emptied whenever the cells change.
  std::vector<PlaneBox> inkOfCell;
  std::vector<uint8_t> inkMeasured;
};
AtlasRecord& Atlas();
// Forgets the measured ink boxes (the cells or their overrides changed).
void ForgetCellInk(AtlasRecord* a);

// The file written a block of cells at a time through a temporary file
// (header, then the cells with the overrides in place); false, leaving no
// file, when it cannot be written.
[[nodiscard]] bool WriteAtlasFile(const std::filesystem::path& path, const AtlasRecord& a);
// Every cell rendered into a->built, which becomes the atlas in use.
void RenderAtlasInMemory(AtlasRecord* a);
// Renders the override cells (custom characters, the heart code) of the atlas
// in use again; nothing before set-up.
void RenderAtlasOverrides();

}  // namespace orvo
