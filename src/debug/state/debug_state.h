#pragma once
// What the developer debugger keeps that the run loop reads directly.
#include <cstdint>

namespace orvo {

struct DebuggerRecord {
  int32_t holdScript = 0;      // the debugger holds the script: the run loop does not run
  int32_t breakRequested = 0;  // stop the run loop after this instruction and hold
};

extern DebuggerRecord Debugger;

void ResetDebugRecords();

}  // namespace orvo
