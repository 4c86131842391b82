#pragma once
// Walking a compiled script's instructions with their operands read as the
// opcode table lays them out, for tools that check what scripts name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/image/image.h"

namespace orvo {

struct WalkedInstruction {
  uint32_t offset = 0;
  int line = 0;  // 0-based source line
  uint8_t opcode = 0;
  // The operands in order up to the first expression (whose tokens and
  // what follows them are not read): `str` operands as their text ("" for
  // none), every other operand as a number.
  std::vector<std::string> strings;
  std::vector<int32_t> numbers;
};

// Calls `visit` for every instruction of the slot's code, walking by the
// length bytes; a length that passes the code ends the walk.
void WalkInstructions(const ScriptSlot& slot,
                      const std::function<void(const WalkedInstruction&)>& visit);

}  // namespace orvo
