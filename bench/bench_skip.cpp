// Skip mode through 10,000 message lines that were read before, headless:
// a game of two 5000-line scripts is built once, played once with Ctrl
// held to mark every line read, then timed as a whole `orvo run` with Ctrl
// held. Skipping closes one page a tick, so the run needs 10,003 frames;
// "frames_per_second" is how fast the headless backend plays them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_process.h"

namespace {

namespace fs = std::filesystem;
using orvo::bench::RunProcess;
using orvo::bench::WriteFile;

constexpr int kLinesPerScript = 5000;
constexpr int kFrames = 2 * kLinesPerScript + 10;

struct SkipGame {
  fs::path dir;
  bool ready = false;
  SkipGame() {
    dir = fs::temp_directory_path() / ("orvo_bench_skip_" + std::to_string(getpid()));
    fs::create_directories(dir / "src" / "scripts");
    WriteFile(dir / "src" / "config.ini",
              "gameTitle = \"Skip\"\nscreenSizeCode = 0\nfontType = 1\nfontSize = 24\n"
              "textWaitMode = 0\n");
    WriteFile(dir / "src" / "scripts" / "_DEF.S", "; definitions\n");
    std::string first = "; the first half\n@TITLEMODE 0\n", second = "; the second half\n";
    for (int i = 0; i < kLinesPerScript; ++i) {
      first += "前半の" + std::to_string(i) + "行目です\n";
      second += "後半の" + std::to_string(i) + "行目です\n";
    }
    WriteFile(dir / "src" / "scripts" / "_start.S", first + "@JMP PART2\n");
    WriteFile(dir / "src" / "scripts" / "PART2.S", second + "@STOP\n");
    WriteFile(dir / "ctrl.txt", "1 keydown LCTRL\n");
    ready = RunProcess({ORVO_EXECUTABLE, "build-game", (dir / "src").string(),
                        (dir / "game").string(), "--encoding", "utf-8"}) >= 0 &&
            Play() >= 0;  // every line read from here on
  }
  ~SkipGame() { fs::remove_all(dir); }
  double Play() const {
    return RunProcess({ORVO_EXECUTABLE, "run", (dir / "game").string(), "--headless", "--frames",
                       std::to_string(kFrames), "--input", (dir / "ctrl.txt").string(),
                       "--settings", (dir / "settings.ini").string()});
  }
};

void BM_SkipTenThousandReadLines(benchmark::State& state) {
  static const SkipGame game;
  if (!game.ready) {
    state.SkipWithError("the game could not be built or played");
    return;
  }
  for (auto _ : state) {
    const double seconds = game.Play();
    if (seconds < 0) {
      state.SkipWithError("orvo run failed");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * 2 * kLinesPerScript);
}
BENCHMARK(BM_SkipTenThousandReadLines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
