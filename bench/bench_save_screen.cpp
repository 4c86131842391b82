// The save and load screens: opening on a page of ten used slots with
// thumbnails, and turning to the next such page, each including reading and
// checking the slot files (the files stay in the system's file cache, as
// they would on a player's second look) and drawing their captions with the
// glyph atlas. The "of16ms" counter is the time as a share of one 16 ms
// frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_message.h"
#include "platform/files/save_folder.h"
#include "save/save.h"
#include "save/save_format.h"
#include "save/save_header.h"
#include "save/save_internal.h"
#include "save/screen/save_screen.h"
#include "state/engine/global.h"
#include "state/engine/screens.h"
#include "state/engine/settings.h"
#include "state/save/save_state.h"
#include "system/system_settings.h"

namespace orvo {
namespace {

constexpr int kThumbW = 160, kThumbH = 90;

bool SetUp() {
  static bool ready = false;
  if (ready) return true;
  if (!bench::SetUpMessageAtlas()) return false;
  if (platform::PrepareSaveFolder("BenchSaveScreen").empty()) return false;
  Config.registryKeyName = "BenchSaveScreen";
  Config.saveScreen.thumbnailWidth = kThumbW;
  Config.saveScreen.thumbnailHeight = kThumbH;
  Config.textWindow[0].charPitch = 24;
  ScreenInfo.gameWidth = 1280;
  ScreenInfo.gameHeight = 720;
  SystemSettings = DefaultSystemSettings();
  ComputeSlotGeometry();
  save::SlotHeader h;
  h.caption = "2026/12/18 12:00:00\n\x91\xe6\x88\xea\x8f\xcd";  // 第一章
  h.script = "SCENE01";
  h.background = "BG01";
  for (int i = 0; i < 60; ++i) h.backlog.push_back({std::string(120, 'b'), "BG01", "A,B", "N,V"});
  save::SlotFile file;
  file.header = *save::EncodeHeader(h);
  file.thumbnail.assign(static_cast<size_t>(kThumbW) * kThumbH, 0xFF336699);
  const std::vector<uint8_t> bytes = save::EncodeSlot(file);
  for (int slot = 1; slot <= 20; ++slot)
    if (!save::WriteSlotFile(SlotPath(slot), bytes)) return false;
  ready = true;
  return true;
}

void BM_OpenOnTenUsedSlots(benchmark::State& state) {
  if (!SetUp()) return state.SkipWithError("no glyph atlas or save folder");
  for (auto _ : state) {
    OpenSaveLoad(ScreenOpen::Load);
    state.PauseTiming();
    if (SaveScreen.slots.size() != 10 || !SaveScreen.slots[9].used) state.SkipWithError("no page");
    CloseSaveLoad();
    state.ResumeTiming();
  }
  state.counters["of16ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.016,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenOnTenUsedSlots)->Unit(benchmark::kMillisecond);

void BM_TurnToTheNextPage(benchmark::State& state) {
  if (!SetUp()) return state.SkipWithError("no glyph atlas or save folder");
  OpenSaveLoad(ScreenOpen::Load);
  int page = 0;
  for (auto _ : state) {
    page = 1 - page;
    ReadCaptions(page);
    ShowSavePage(page);
  }
  CloseSaveLoad();
  state.counters["of16ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.016,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TurnToTheNextPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
