// The glyph atlas at the message size 26: building all 9264 cells on one
// core (aim: 1 s or less; the blur passes are the part to watch), reading it
// back from _FONTSET.OVD (aim: under 10 ms), and the blur alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/mapped_file.h"
#include "platform/files/settings_store.h"
#include "state/engine/settings.h"
#include "text/atlas.h"
#include "text/atlas_internal.h"
#include "text/fontset_file.h"
#include "text/glyph_planes.h"

namespace orvo {
namespace {

constexpr int kMessageSize = 26;

// A scratch game folder with its settings in code, once per run.
void PrepareGame() {
  static const bool ready = [] {
    const std::filesystem::path game = std::filesystem::temp_directory_path() / "orvo_bench_atlas";
    std::filesystem::create_directories(game);
    platform::SetGameFolder(game);
    platform::SetSettingsFile(game / "settings.ini");
    Config.fontType = 1;
    Registry.titleKey = "Software\\OrvoBenchAtlas";
    Registry.titleSection = "Bench";
    Registry.messageFontSize = kMessageSize;
    return true;
  }();
  (void)ready;
}

// The atlas set up afresh (built the first time, read from its file after);
// false, with the benchmark marked skipped, without a Japanese font.
bool FreshAtlas(benchmark::State& state) {
  PrepareGame();
  ResetGlyphAtlas();
  if (SetUpGlyphAtlas()) return true;
  state.SkipWithError("no Japanese font installed");
  return false;
}

void BM_BuildAtlasCells(benchmark::State& state) {
  if (!FreshAtlas(state)) return;
  const AtlasGeometry g = Geometry();
  std::vector<uint8_t> cells(static_cast<size_t>(kAtlasCellCount) * g.cellBytes);
  for (auto _ : state) {
    RenderAtlasCells(cells.data(), g, Atlas().style, false);
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetItemsProcessed(state.iterations() * kAtlasCellCount);
}
BENCHMARK(BM_BuildAtlasCells)->Unit(benchmark::kMillisecond)->Iterations(5);

// The four blur passes of every inked cell of an atlas already built.
void BM_EdgePlanes(benchmark::State& state) {
  if (!FreshAtlas(state)) return;
  const AtlasGeometry g = Geometry();
  const int w = g.cellWidth, h = g.cellHeight;
  std::vector<uint8_t> edge(static_cast<size_t>(w) * h), work(edge.size());
  std::vector<std::pair<const uint8_t*, PlaneBox>> bodies;
  for (int code = 0; code < 0x10000; ++code) {
    if (AtlasCellIndex(static_cast<uint16_t>(code)) < 0) continue;
    const GlyphPlanes planes = AtlasGlyph(static_cast<uint16_t>(code));
    PlaneBox box{h, -1, w, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (planes.body[y * w + x]) {
          box = {std::min(box.firstRow, y), std::max(box.lastRow, y), std::min(box.firstColumn, x),
                 std::max(box.lastColumn, x)};
        }
    if (!box.empty()) bodies.push_back({planes.body, box});
  }
  for (auto _ : state) {
    for (const auto& [body, box] : bodies) MakeEdgePlane(body, edge.data(), work.data(), w, h, box);
    benchmark::DoNotOptimize(edge.data());
  }
  state.counters["inked_cells"] = static_cast<double>(bodies.size());
}
BENCHMARK(BM_EdgePlanes)->Unit(benchmark::kMillisecond);

// Mapping the file and checking its length and header.
void BM_MapFontsetFile(benchmark::State& state) {
  if (!FreshAtlas(state)) return;
  const std::filesystem::path path = FontsetPathInGameFolder();
  const AtlasGeometry g = Geometry();
  const std::string name = Registry.fontName;
  for (auto _ : state) {
    platform::MappedFile file;
    std::string why;
    if (!platform::MapFileReadOnly(path, &file) || !FontsetMatches(file.bytes(), g, name, &why))
      state.SkipWithError("the atlas file does not match");
    benchmark::DoNotOptimize(file.bytes().data());
  }
}
BENCHMARK(BM_MapFontsetFile)->Unit(benchmark::kMicrosecond);

// The whole start-up set-up with the file present: font list, font, file,
// the overrides of the heart cell and the 83 hiragana images.
void BM_SetUpFromFile(benchmark::State& state) {
  if (!FreshAtlas(state)) return;
  for (auto _ : state) {
    ResetGlyphAtlas();
    benchmark::DoNotOptimize(SetUpGlyphAtlas());
  }
}
BENCHMARK(BM_SetUpFromFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
