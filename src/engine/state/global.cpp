/*
 * Defines the engine's shared records; ResetEngineRecords restores their defaults but leaves the
 * random sequence where it is.
 */
#include "engine/state/global.h"

namespace orvo {

FrameTimingRecord FrameTiming;
ScreenInfoRecord ScreenInfo;
InputStateRecord InputState;
GameStateRecord GameState;
std::array<int32_t, kSystemFlagCount> SystemFlags{};

void ResetEngineRecords() {
  FrameTiming = {};
  ScreenInfo = {};
  InputState = {};
  GameState = {};
  SystemFlags.fill(0);
}

}  // namespace orvo

namespace orvo {

static uint32_t randomState = 1;

void SeedRandom(uint32_t seed) { randomState = seed; }

int32_t NextRandom() {
  // Unsigned arithmetic wraps at 32 bits; seed 1 gives state 2745024 and returns 41.
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int32_t>((randomState >> 16) & 0x7FFF);
}

}  // namespace orvo
