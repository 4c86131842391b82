/*
 * Turns refresh rates and elapsed times into pacing decisions, keeping no state. ChooseSyncMode
 * picks the mode, and the main loop then passes elapsed times to the skip rules. These count whole
 * 16 ms steps and drop a backlog beyond their limit to 0 rather than capping it.
 */
#include "engine/pacing.h"

#include "state/engine/global.h"

namespace orvo {

SyncChoice ChooseSyncMode(int reportedRateHz) {
  // The floor also keeps 0 out of the division below and msPerRefresh at 50 or less.
  const int32_t rate = reportedRateHz < 20 ? 20 : reportedRateHz;
  int32_t mode;
  if (rate >= 120)
    mode = SyncMode::PresentThenSleep;
  else if (rate >= 61)
    mode = SyncMode::PresentFast;
  else if (rate >= 59)
    mode = SyncMode::Present60;
  else if (rate >= 29)
    mode = SyncMode::TwoTicks;
  else if (rate >= 24)
    mode = SyncMode::TwoOrThreeTicks;
  else
    mode = SyncMode::SlowSleep;
  return {rate, 1000 / rate, mode};
}

int32_t FramesToSkipAfterTick(int64_t elapsedMs) {
  const int64_t frames = elapsedMs / 16;  // rounds toward zero, as the clock can step back
  return frames > 10 ? 0 : static_cast<int32_t>(frames);
}

SlowModeResult SlowModeAfterPresent(int32_t framesToSkip, int64_t elapsedMs) {
  SlowModeResult result{0, framesToSkip};
  // The sleep is the elapsed time itself, not the rest of 16 ms.
  if (elapsedMs > 1 && elapsedMs < 16) result.sleepMs = static_cast<int>(elapsedMs);
  // Exactly 16 ms changes nothing; 40 ms with 2 frames pending gives 2 + 2 = 4.
  if (elapsedMs > 16) {
    const int64_t sum = framesToSkip + elapsedMs / 16;
    result.framesToSkip = sum > 20 ? 0 : static_cast<int32_t>(sum);
  }
  return result;
}

int32_t FramesToSkipAfterExtraTicks(int64_t elapsedMs) {
  int64_t frames = elapsedMs / 16;
  // One step is forgiven: 50 ms is 3 steps and gives 2.
  if (frames > 0) frames -= 1;
  return frames > 20 ? 0 : static_cast<int32_t>(frames);
}

bool RunsThirdTick(int32_t frameCounter) { return (frameCounter & 3) == 3; }

int32_t FramesToSkipInline(int64_t elapsedMs) {
  if (elapsedMs < 16) return 0;
  const int64_t frames = elapsedMs / 16;
  return frames > 8 ? 0 : static_cast<int32_t>(frames);
}

double WorkAreaFitScale(int sizingPolicy, int workAreaHeight, int gameHeight) {
  if (sizingPolicy != 0 || workAreaHeight <= 0) return 1.0;
  const int needed = gameHeight + 64;
  if (workAreaHeight >= needed) return 1.0;
  // Cast first, since integer division would give 0: 332 / (600 + 64) is 0.5.
  return static_cast<double>(workAreaHeight) / needed;
}

}  // namespace orvo
