/*
 * Holds the one debugger record and resets it to defaults.
 */
#include "debug/state/debug_state.h"

namespace orvo {

DebuggerRecord Debugger;

void ResetDebugRecords() { Debugger = {}; }

}  // namespace orvo
