#pragma once
// One script instruction run straight through the command table, for the
// tests of the subsystems that install commands.
#include <cstdint>
#include <string>
#include <vector>

#include "script/commands.h"
#include "script/image/image.h"

namespace orvo::test {

// One instruction: line 7, the opcode, its operand bytes; `strings` is the
// slot's string table. Runs it through the command table.
struct Instruction {
  std::vector<uint8_t> operands;
  Instruction& B(int v) {
    operands.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Instruction& S(int v) {
    operands.push_back(static_cast<uint8_t>(v));
    operands.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
};

struct CommandRun {
  int end = -1;
  bool truncated = false;
  uint32_t pc = 0, instructionEnd = 0;
};

inline CommandRun RunCommand(int opcode, const Instruction& in,
                             const std::vector<std::string>& strings = {}, int cut = 0) {
  static ScriptSlot slot;
  slot.code = {7, 0, static_cast<uint8_t>(in.operands.size() + 1), static_cast<uint8_t>(opcode)};
  slot.code.insert(slot.code.end(), in.operands.begin(), in.operands.end());
  slot.code.resize(slot.code.size() - static_cast<size_t>(cut));
  slot.codeSize = static_cast<uint32_t>(slot.code.size());
  slot.strings = strings;
  OperandReader r;
  r.slot = &slot;
  r.start = 0;
  r.pc = 4;
  r.opcode = static_cast<uint8_t>(opcode);
  r.length = static_cast<uint8_t>(in.operands.size() + 1);
  CommandRun run;
  run.end = CommandTable[static_cast<size_t>(opcode)](r);
  run.truncated = r.truncated;
  run.pc = r.pc;
  run.instructionEnd = r.InstructionEnd();
  return run;
}

}  // namespace orvo::test
