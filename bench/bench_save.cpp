// The save files: a slot file and the global file encoded and decoded, and
// a slot file written to disk the way every save is (temporary file, fsync,
// rename, the folder synced).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/files/files.h"
#include "save/save_format.h"
#include "save/save_header.h"

namespace orvo {
namespace {

constexpr int kThumbW = 160, kThumbH = 120;

save::SlotFile TypicalSlot() {
  save::SlotHeader h;
  h.caption = "2026/12/18 12:00:00\nChapter";
  h.script = "SCENE01";
  h.background = "BG01";
  h.message = std::string(200, 'a');
  for (int i = 0; i < 60; ++i) h.backlog.push_back({std::string(120, 'b'), "BG01", "A,B", "N,V"});
  save::SlotFile file;
  file.header = *save::EncodeHeader(h);
  file.thumbnail.assign(static_cast<size_t>(kThumbW) * kThumbH, 0xFF336699);
  for (size_t i = 0; i < file.banks.v.size(); ++i) file.banks.v[i] = static_cast<int16_t>(i);
  return file;
}

void BM_EncodeSlot(benchmark::State& state) {
  const save::SlotFile file = TypicalSlot();
  for (auto _ : state) benchmark::DoNotOptimize(save::EncodeSlot(file));
}
BENCHMARK(BM_EncodeSlot)->Unit(benchmark::kMicrosecond);

void BM_DecodeSlotAndHeader(benchmark::State& state) {
  const std::vector<uint8_t> bytes = save::EncodeSlot(TypicalSlot());
  save::SlotFile file;
  for (auto _ : state) {
    if (!save::DecodeSlot(bytes, kThumbW, kThumbH, &file)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(save::DecodeHeader(file.header));
  }
}
BENCHMARK(BM_DecodeSlotAndHeader)->Unit(benchmark::kMicrosecond);

void BM_EncodeGlobal(benchmark::State& state) {
  save::GlobalData data;
  data.readBits.fill(0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(save::EncodeGlobal(data));
}
BENCHMARK(BM_EncodeGlobal)->Unit(benchmark::kMicrosecond);

// Dominated by the two fsyncs; the figure depends on the disk.
void BM_WriteSlotFileSynced(benchmark::State& state) {
  const std::vector<uint8_t> bytes = save::EncodeSlot(TypicalSlot());
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvo_bench_save";
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    if (!platform::WriteFileAtomic(folder / "save01.sav", bytes.data(), bytes.size()))
      state.SkipWithError("write failed");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteSlotFileSynced)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
