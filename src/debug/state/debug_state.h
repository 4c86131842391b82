#pragma once
// What the developer debugger keeps that the run loop reads directly.
#include <array>
#include <cstdint>

namespace orvo {

inline constexpr int kWatchSlotCount = 20;

struct DebuggerRecord {
  int32_t holdScript = 0;      // the debugger holds the script: the run loop does not run
  int32_t breakRequested = 0;  // stop the run loop after this instruction and hold
  // Set by the script (DBG_MODE, WATCH); the release configuration reads none.
  int32_t debugMode = 0;
  int32_t watchShown = 0;                             // the variable display is on
  std::array<int32_t, kWatchSlotCount> watchSlots{};  // encoded variable index + 1, 0 empty
};

extern DebuggerRecord Debugger;

void ResetDebugRecords();

}  // namespace orvo
