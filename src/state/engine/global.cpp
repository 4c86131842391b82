/*
 * Defines the engine's shared records, resets them together, and steps the random generator whose
 * state is one of them.
 */
#include "state/engine/global.h"

#include "state/engine/screens.h"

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
  RandomState = {};
  ResetScreenTable();
}

}  // namespace orvo

namespace orvo {

RandomStateRecord RandomState;

void SeedRandom(uint32_t seed) { RandomState.state = seed; }

// The product wraps modulo 2^32; bits 16 to 30 are returned, so state 1 yields 41.
int32_t NextRandom() {
  RandomState.state = RandomState.state * 214013u + 2531011u;
  return static_cast<int32_t>((RandomState.state >> 16) & 0x7FFF);
}

}  // namespace orvo
