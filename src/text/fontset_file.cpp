/*
 * Decides whether a stored atlas can be used and where it is kept. The expected header is built by
 * the same function that writes it to a file, so the cut and padding of the font name agree on
 * both sides. The cells are handed out only after length, cell size and name have all matched.
 */
#include "text/fontset_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/files/files.h"
#include "platform/files/settings_store.h"
#include "state/engine/settings.h"

namespace orvo {

uint64_t FontsetFileBytes(const AtlasGeometry& geometry) {
  return kFontsetHeaderBytes +
         uint64_t{kAtlasCellCount} * static_cast<uint64_t>(geometry.cellBytes);
}

void WriteFontsetHeader(const AtlasGeometry& geometry, std::string_view fontNameCp932,
                        std::span<uint8_t, kFontsetHeaderBytes> out) {
  // Clears the name's padding and the trailing bytes, which the copy below leaves untouched.
  std::fill(out.begin(), out.end(), uint8_t{0});
  out[0] = static_cast<uint8_t>(geometry.cellWidth & 0xFF);
  out[1] = static_cast<uint8_t>(geometry.cellHeight & 0xFF);
  const size_t n = std::min(fontNameCp932.size(), kFontsetNameBytes);
  std::memcpy(out.data() + 2, fontNameCp932.data(), n);
}

bool FontsetMatches(std::span<const uint8_t> file, const AtlasGeometry& geometry,
                    std::string_view fontNameCp932, std::string* why) {
  const uint64_t expected = FontsetFileBytes(geometry);
  // Comes first: a matching length is at least the 128 header bytes, so the reads from the file
  // further down stay in range.
  if (file.size() != expected) {
    *why = "length " + std::to_string(file.size()) + " bytes, expected " + std::to_string(expected);
    return false;
  }
  std::array<uint8_t, kFontsetHeaderBytes> header;
  WriteFontsetHeader(geometry, fontNameCp932, header);
  if (file[0] != header[0] || file[1] != header[1]) {
    *why = "cells of " + std::to_string(file[0]) + " x " + std::to_string(file[1]) + ", expected " +
           std::to_string(header[0]) + " x " + std::to_string(header[1]);
    return false;
  }
  // Bytes 122..127 are not read: only the name field decides.
  if (!std::equal(header.begin() + 2, header.begin() + 2 + kFontsetNameBytes, file.begin() + 2)) {
    *why = "made for another font";
    return false;
  }
  return true;
}

const uint8_t* FontsetCells(std::span<const uint8_t> file, const AtlasGeometry& geometry,
                            std::string_view fontNameCp932, std::string* why) {
  if (!FontsetMatches(file, geometry, fontNameCp932, why)) return nullptr;
  // Points into the caller's bytes, so the file image must outlive every use of the cells.
  return file.data() + kFontsetHeaderBytes;
}

std::filesystem::path FontsetPathInGameFolder() {
  if (auto existing = platform::ResolveGamePath(kFontsetFileName)) return *existing;
  return platform::GameFolder() / kFontsetFileName;
}

std::filesystem::path FontsetPathInCache() {
  const std::filesystem::path cache = platform::CacheFolder();
  // Joining onto an empty path would give a relative one, and the file would land in the current
  // directory.
  if (cache.empty()) return {};
  return cache / platform::SettingsKeyComponent(Registry.titleKey) / kFontsetFileName;
}

}  // namespace orvo
