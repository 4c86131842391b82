#pragma once
// The interpreter's entry used by the game tick.
namespace orvo {

// Executes one instruction of slot 0: 1 when the script must stop for this
// tick (it began a wait or yielded), 0 otherwise.
int ExecuteInstruction();

}  // namespace orvo
