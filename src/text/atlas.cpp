// The atlas in use: choosing and opening the font, reading _FONTSET.OVD or
// building the cells, looking glyphs up, the cells of custom characters and
// the heart, and glyphs of other sizes.
#include "text/atlas.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "platform/files/files.h"
#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "state/engine/settings.h"
#include "text/atlas_internal.h"
#include "text/fontset_file.h"

namespace orvo {
namespace {

std::vector<std::string>& FontList() {
  static std::vector<std::string> fonts;
  return fonts;
}

// One cleared cell for every code of the atlas while no font is installed.
const std::vector<uint8_t>& BlankCell() {
  static std::vector<uint8_t> cell;
  const size_t bytes = static_cast<size_t>(Geometry().cellBytes);
  if (cell.size() != bytes) cell.assign(bytes, 0);
  return cell;
}

std::vector<uint8_t>& WorkPlane(size_t bytes) {
  static std::vector<uint8_t> work;
  if (work.size() < bytes) work.resize(bytes);
  return work;
}

void Notice(const std::string& textUtf8) { std::fprintf(stderr, "orvo: %s\n", textUtf8.c_str()); }

// Whether a name the games ask for is one the system can show as itself
// (installed, mapped by FONT_MAP or by the stand-in table) rather than by
// falling back.
bool FontAvailable(std::string_view nameCp932) {
  const platform::FontChoice choice = platform::OpenFont(nameCp932, false);
  return choice.font >= 0 && !choice.fellBack;
}

// The default font when FONT_NAME is empty: the configured kind, or メイリオ
// when the configuration prefers it and the system has it.
std::string DefaultFontName() {
  if (Config.preferMeiryo != 0 && FontAvailable(kMeiryo)) return std::string(kMeiryo);
  return std::string(Config.fontType == 1 ? kGothic : kMincho);
}

// Geometry, font and glyph style from the current settings.
void TakeFontSettings() {
  AtlasRecord& a = Atlas();
  if (Registry.fontName.empty()) Registry.fontName = DefaultFontName();
  a.fontName = Registry.fontName;
  a.geometry = GeometryForSize(Registry.messageFontSize);
  const platform::FontChoice choice = platform::OpenFont(a.fontName, Registry.fontBold != 0);
  if (!choice.notice.empty()) Notice(platform::Cp932ToUtf8(choice.notice));
  a.style.font = choice.font;
  a.style.fontSize = a.geometry.fontSize;
  a.style.yAdjust = Registry.fontYAdjust;
  a.style.meiryo = a.fontName == kMeiryo;
  a.style.bitmapMode = Registry.fontPrimitive != 0;
  a.heartOn = Config.heartMark != 0;
}

bool UseFontsetFile(const std::filesystem::path& path) {
  if (path.empty()) return false;
  platform::MappedFile file;
  if (!platform::MapFileReadOnly(path, &file)) return false;
  AtlasRecord& a = Atlas();
  std::string why;
  const uint8_t* cells = FontsetCells(file.bytes(), a.geometry, a.fontName, &why);
  if (!cells) {
    Notice(path.string() + ": " + why + "; the glyph atlas is built again");
    return false;
  }
  a.mapped = std::move(file);
  a.cells = cells;
  a.built = {};
  ForgetCellInk(&a);
  return true;
}

// The file streamed beside the game, or where the game folder cannot be
// written, into the cache; then read through a mapping, so that only the
// cells in use take memory.
bool BuildAtlasFile() {
  AtlasRecord& a = Atlas();
  std::filesystem::path path = FontsetPathInGameFolder();
  bool written = WriteAtlasFile(path, a);
  if (!written) {
    path = FontsetPathInCache();
    std::error_code ec;
    if (!path.empty()) std::filesystem::create_directories(path.parent_path(), ec);
    written = !path.empty() && WriteAtlasFile(path, a);
  }
  return written && UseFontsetFile(path);
}

}  // namespace

AtlasRecord& Atlas() {
  static AtlasRecord atlas;
  return atlas;
}

const AtlasGeometry& Geometry() { return Atlas().geometry; }

const std::vector<std::string>& JapaneseFonts() { return FontList(); }

bool HeartSymbolOn() { return Atlas().heartOn; }

void ForgetCellInk(AtlasRecord* a) {
  a->inkOfCell.clear();
  a->inkMeasured.clear();
}

GlyphPlanes AtlasGlyph(uint16_t code) {
  AtlasRecord& a = Atlas();
  const int index = AtlasCellIndex(code);
  if (index < 0 || a.geometry.cellBytes == 0) return {};
  const uint8_t* cell = nullptr;
  if (!a.overrideOfCell.empty() && a.overrideOfCell[index] >= 0)
    cell = a.overrides[a.overrideOfCell[index]].data();
  else if (a.cells)
    cell = a.cells + static_cast<size_t>(index) * a.geometry.cellBytes;
  else
    cell = BlankCell().data();
  const int w = a.geometry.cellWidth, h = a.geometry.cellHeight;
  const size_t plane = static_cast<size_t>(w) * h;
  if (a.inkMeasured.empty()) {
    a.inkOfCell.assign(kAtlasCellCount, PlaneBox{});
    a.inkMeasured.assign(kAtlasCellCount, 0);
  }
  if (a.inkMeasured[index] == 0) {
    a.inkOfCell[index] = InkBox(cell, cell + plane, w, h);
    a.inkMeasured[index] = 1;
  }
  return {cell, cell + plane, w, h, a.inkOfCell[index], true};
}

bool RenderLargeGlyph(uint16_t code, int size, LargeGlyph* out) {
  const int z = platform::ClampGlyphSize(size);
  out->size = z;
  out->width = z + 12;
  out->height = z + 20;
  const size_t plane = static_cast<size_t>(out->width) * out->height;
  out->body.assign(plane, 0);
  out->edge.assign(plane, 0);
  out->ink = PlaneBox{};
  out->inkKnown = true;
  if (code < 32 || AtlasCellIndex(code) < 0) return false;
  const bool drawn = RenderGlyphPlanes(Atlas().style, code, z, out->body.data(), out->edge.data(),
                                       WorkPlane(plane).data(), out->width, out->height);
  out->ink = InkBox(out->body.data(), out->edge.data(), out->width, out->height);
  out->inkKnown = true;
  return drawn;
}

void RenderAtlasOverrides() {
  AtlasRecord& a = Atlas();
  ForgetCellInk(&a);
  a.overrides.clear();
  a.overrideOfCell.clear();
  if (a.geometry.cellBytes == 0) return;
  std::vector<uint16_t> codes = CustomCharacterCodes();
  codes.push_back(kHeartCode);  // the cell shows the heart option as it is now
  a.overrideOfCell.assign(kAtlasCellCount, -1);
  const int w = a.geometry.cellWidth, h = a.geometry.cellHeight;
  const size_t plane = static_cast<size_t>(w) * h;
  for (uint16_t code : codes) {
    const int index = AtlasCellIndex(code);
    if (index < 0 || a.overrideOfCell[index] >= 0) continue;
    std::vector<uint8_t> cell(static_cast<size_t>(a.geometry.cellBytes));
    (void)RenderGlyphPlanes(a.style, code, 0, cell.data(), cell.data() + plane,
                            WorkPlane(plane).data(), w, h);
    a.overrideOfCell[index] = static_cast<int32_t>(a.overrides.size());
    a.overrides.push_back(std::move(cell));
  }
}

bool SetUpGlyphAtlas() {
  FontList() = platform::ListJapaneseFonts();
  TakeFontSettings();
  AtlasRecord& a = Atlas();
  const bool loaded =
      UseFontsetFile(
          platform::ResolveGamePath(kFontsetFileName).value_or(std::filesystem::path())) ||
      UseFontsetFile(FontsetPathInCache());
  if (loaded) {
    RenderAtlasOverrides();
  } else if (a.style.font >= 0) {
    (void)BuildGlyphAtlas();
  }
  MakeHiraganaImages(kHiraganaAtStartup);
  return a.style.font >= 0;
}

bool BuildGlyphAtlas() {
  const bool remakeHiragana = Atlas().hiraganaSoft[0] >= 0;
  TakeFontSettings();
  AtlasRecord& a = Atlas();
  // The settings the file was built with; FONT_ADJ goes back as it was read.
  (void)WriteTitleSettingString("FONT_NAME", a.fontName);
  (void)WriteTitleSettingInt("FONT_BOLD", Registry.fontBold);
  (void)WriteTitleSettingInt("FONT_ADJ", Registry.fontAdjust);
  (void)WriteTitleSettingInt("FONT_Y_ADJ", Registry.fontYAdjust);
  a.cells = nullptr;
  a.mapped.reset();
  a.built = {};
  ForgetCellInk(&a);
  RenderAtlasOverrides();
  const bool written = BuildAtlasFile();
  if (!written) {
    Notice(std::string(kFontsetFileName) +
           " cannot be written; the glyph atlas is built again at the next start");
    RenderAtlasInMemory(&a);
  }
  if (remakeHiragana) MakeHiraganaImages(kHiraganaRemake);
  return written;
}

bool WriteNewPlayerGlyphAtlas(const GameConfig& config, const std::filesystem::path& file) {
  const GameConfig savedConfig = Config;
  const UserSettings savedRegistry = Registry;
  AtlasRecord saved = std::move(Atlas());
  Atlas() = AtlasRecord{};
  // The font settings as a settings store without the game's title reads.
  Config = config;
  Registry.fontName.clear();
  Registry.fontBold = 0;
  Registry.fontAdjust = 0;
  Registry.fontYAdjust = 0;
  Registry.fontPrimitive = 0;
  Registry.messageFontSize = std::clamp(Config.fontSize, 8, 96);
  TakeFontSettings();
  AtlasRecord& a = Atlas();
  bool written = false;
  if (a.style.font >= 0) {
    RenderAtlasOverrides();  // the heart as the configuration has it
    written = WriteAtlasFile(file, a);
  }
  Atlas() = std::move(saved);
  Registry = savedRegistry;
  Config = savedConfig;
  return written;
}

void ResetGlyphAtlas() {
  AtlasRecord& a = Atlas();
  for (int i = 0; i < kHiraganaCount; ++i) {
    platform::DeleteImageHandle(a.hiraganaImage[i]);
    platform::DeleteSoftImage(a.hiraganaSoft[i]);
  }
  a = AtlasRecord{};
  ForgetCustomCharacters();
  FontList().clear();
}

}  // namespace orvo
