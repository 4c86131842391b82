#pragma once
// Frame pacing as functions of their inputs, so that every rule can be
// checked without a window. Times are milliseconds of the platform clock.
#include <cstdint>

namespace orvo {

struct SyncChoice {
  int32_t refreshRateHz;  // at least 20
  int32_t msPerRefresh;
  int32_t syncMode;
};

// From the refresh rate the display reports (any value, 0 when unknown).
SyncChoice ChooseSyncMode(int reportedRateHz);

// Step 4 of a pass: whole 16 ms steps of the pass, cleared above 10.
int32_t FramesToSkipAfterTick(int64_t elapsedMs);

// Modes 0 and 5 after the present: how long to sleep (0 for none) and the
// new framesToSkip.
struct SlowModeResult {
  int sleepMs;
  int32_t framesToSkip;
};
SlowModeResult SlowModeAfterPresent(int32_t framesToSkip, int64_t elapsedMs);

// Modes 3 and 4 after the extra ticks.
int32_t FramesToSkipAfterExtraTicks(int64_t elapsedMs);

// Mode 4 runs a third tick on passes whose counter (before the increment)
// has its two low bits set.
bool RunsThirdTick(int32_t frameCounter);

// The rule of StepFrameInline and PresentInline.
int32_t FramesToSkipInline(int64_t elapsedMs);

// Window-size scale at start-up: only for sizing policy 0, when the work
// area is lower than the game height plus 64 pixels.
double WorkAreaFitScale(int sizingPolicy, int workAreaHeight, int gameHeight);

}  // namespace orvo
