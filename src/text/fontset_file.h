#pragma once
// _FONTSET.OVD: the rendered glyph atlas kept between runs.
//
//   offset  size                 content
//   0       1                    cell width, low byte
//   1       1                    cell height, low byte
//   2       120                  font name (CP932), zero-padded
//   122     6                    zero
//   128     9264 * cell bytes    the cells in index order, each the body
//                                plane then the edge plane, rows top to bottom
//
// A file is used only when its length is exactly that and its cell size and
// font name are the current ones; anything else is rebuilt. Boldness and the
// adjustments are not in the header: changing them rewrites the file (the
// configuration screen builds the atlas again).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "text/atlas.h"

namespace orvo {

inline constexpr size_t kFontsetHeaderBytes = 128;
inline constexpr size_t kFontsetNameBytes = 120;
inline constexpr std::string_view kFontsetFileName = "_FONTSET.OVD";

uint64_t FontsetFileBytes(const AtlasGeometry& geometry);

// The 128 header bytes; a name longer than its field is cut to 120 bytes.
void WriteFontsetHeader(const AtlasGeometry& geometry, std::string_view fontNameCp932,
                        std::span<uint8_t, kFontsetHeaderBytes> out);

// Whether a whole file image holds an atlas of this geometry and font. On a
// mismatch *why says what differs ("length 120 bytes, expected 33799296").
[[nodiscard]] bool FontsetMatches(std::span<const uint8_t> file, const AtlasGeometry& geometry,
                                  std::string_view fontNameCp932, std::string* why);

// The cells of a matching file image (kAtlasCellCount * geometry.cellBytes
// bytes from offset 128); nullptr, with *why set, when it does not match.
const uint8_t* FontsetCells(std::span<const uint8_t> file, const AtlasGeometry& geometry,
                            std::string_view fontNameCp932, std::string* why);

// Where the file lives: the game folder, or for a game folder that cannot be
// written, the user's cache folder under the settings key's own name
// (empty when there is no cache folder).
std::filesystem::path FontsetPathInGameFolder();
std::filesystem::path FontsetPathInCache();

}  // namespace orvo
