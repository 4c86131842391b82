#pragma once
// Entry of a game run, the main loop and the inline-frame routines.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace orvo {

struct RunOptions {
  std::filesystem::path gameFolder;
  std::string backend = "window";  // or "headless"
  // Called at the end of every main-loop pass, after its composition, with
  // the pass number (0 first). The headless run writes its shots here.
  std::function<void(int32_t pass)> onPassEnd;
  // Passes to run; 0 runs until the game ends.
  int32_t frames = 0;
  // Seed of the random generator; by default from the local time.
  std::optional<uint32_t> seed;
};

// The whole run: single-instance guard, settings, window, start-up, main
// loop, shutdown. Exit status 0 in every case the game itself decides
// (second instance, missing configuration, the game's own end); 1 when the
// platform cannot start or a file the game needs is missing (its notice
// shown and the reason on standard error).
[[nodiscard]] int RunGame(const RunOptions& options);
// The display's refresh rate read again and the sync mode chosen from it.
void MeasureRefresh();

// One main-loop pass (exposed for tests).
void MainLoopPass();

int32_t StepFrameInline();
int32_t PresentInline();

}  // namespace orvo
