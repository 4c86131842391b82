#include "script/interpreter.h"

namespace orvo {

int ExecuteInstruction() { return 1; }

}  // namespace orvo
