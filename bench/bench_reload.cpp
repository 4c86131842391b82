// The F5 reload of a game played from its source folder after one script
// changed: the rebuild (one script compiled again, the script archive packed
// again), the restart and the first frame composed; against the cold build
// of the same source. The game is 20 story scripts of 5000 lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/main.h"
#include "graphics/makescr.h"
#include "platform/backends/headless.h"
#include "state/engine/global.h"
#include "tools/game_build.h"
#include "tools/report.h"
#include "tools/source_play.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStoryScripts = 20;
constexpr int kLinesPerScript = 5000;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Story(int index) {
  std::string out = "; story " + std::to_string(index) + "\n";
  for (int n = 1; n < kLinesPerScript - 1; ++n) {
    switch (n % 8) {
      case 0:
        out += "!V" + std::to_string(1 + n % 50) + "=V" + std::to_string(1 + n % 50) + "+1\n";
        break;
      case 1:
        out += "@IF V1>3\n";
        break;
      case 2:
        out += "{\n";
        break;
      case 4:
        out += "}\n";
        break;
      default:
        out += "Message line " + std::to_string(n) + " of the story, with a few more words.\n";
        break;
    }
  }
  return out + "=\n";
}

fs::path WriteGame() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path root = fs::path(tmp && *tmp ? tmp : "/tmp") / "orvo-bench-reload";
  fs::remove_all(root);
  const fs::path src = root / "src";
  Write(src / "config.ini", "gameTitle = \"Reload\"\nscreenSizeCode = 0\n");
  Write(src / "scripts" / "_DEF.S", "; definitions\n");
  Write(src / "scripts" / "_start.S", "; start\nFirst page.\n@GO STORY00\n");
  for (int k = 0; k < kStoryScripts; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "STORY%02d.S", k);
    Write(src / "scripts" / name, Story(k));
  }
  setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  return src;
}

const fs::path& Game() {
  static const fs::path src = WriteGame();
  return src;
}

void ColdBuild(benchmark::State& state) {
  const fs::path src = Game();
  for (auto _ : state) {
    orvo::GameBuild build;
    build.source = src;
    build.stateDir = src.parent_path() / "cold";
    build.out = build.stateDir / "game";
    fs::remove_all(build.stateDir);
    orvo::ToolReport report{"bench"};
    if (!orvo::BuildGameFolder(build, report)) state.SkipWithError("the build failed");
  }
}
BENCHMARK(ColdBuild)->Unit(benchmark::kMillisecond);

// One reload a pass: the first story script gets one more line, then the
// reload and the frame it shows are timed.
void ReloadAfterOneChange(benchmark::State& state) {
  const fs::path src = Game();
  orvo::RunOptions options;
  if (!orvo::PrepareSourcePlay(src, "bench", &options)) {
    state.SkipWithError("the game does not build");
    return;
  }
  options.backend = "headless";
  orvo::platform::ResetHeadless();
  const fs::path changed = src / "scripts" / "STORY00.S";
  std::string text = Story(0);
  int edits = 0;
  options.onPassEnd = [&](int32_t pass) {
    if (pass < 2) return;
    if (!state.KeepRunning()) {
      orvo::FrameTiming.quitRequested = 1;
      return;
    }
    text += "Line " + std::to_string(++edits) + " added.\n";
    Write(changed, text);
    const auto start = std::chrono::steady_clock::now();
    orvo::ReloadSourceGame();
    orvo::ComposeFrame();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  };
  (void)orvo::RunGame(options);
}
BENCHMARK(ReloadAfterOneChange)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
