#pragma once
// Shared inside the interpreter's modules; not for other subsystems.
#include <cstdint>
#include <string>
#include <string_view>

#include "script/commands.h"
#include "script/interpreter.h"

namespace orvo::interp {

// How a control-flow instruction ends its step.
enum class CoreEnd {
  Finish,        // the normal finish: store the pc, 1 only when S oneStepPerTick is set
  Return0,       // report 0, the pc already placed
  Return1,       // report 1, the pc already placed
  StoreReturn0,  // store the pc, report 0
  StoreReturn1,  // store the pc, report 1
  Fault,         // the image is broken (already reported): stop the script
};

// Moves the reader to `target` when it starts an instruction of the reader's
// slot; otherwise reports and returns false.
[[nodiscard]] bool JumpTo(OperandReader& r, uint32_t target);
[[nodiscard]] bool CheckTarget(const OperandReader& r, uint32_t target);
// Stops the script after a fault in the image.
void StopScript();
// What is kept about a slot's code (its instruction starts, its decoded
// instructions) is made again on next use.
void ForgetSlotCode(int slot);
void ForgetDecodedInstructions(int slot);

// ASCII case-insensitive equality (how labels and names are looked up).
bool SameName(std::string_view a, std::string_view b);
// The offset of the label in the slot's labels, or -1.
[[nodiscard]] int32_t FindLabel(int slot, std::string_view label);
void ReportLabel(std::string_view label);

// Past ten blocks only a broken image or deep calls go; `{` stops counting
// here so that the depth never wraps.
inline constexpr int32_t kMaxCountedBlockDepth = 1000000;

// Block and branch-block instructions.
[[nodiscard]] CoreEnd OpenBlock(OperandReader& r);
[[nodiscard]] CoreEnd CloseBlock(OperandReader& r);
[[nodiscard]] CoreEnd ChoiceLine(OperandReader& r);
[[nodiscard]] CoreEnd OpenBranchBlock(OperandReader& r);
[[nodiscard]] CoreEnd BreakBranch(OperandReader& r);
// Where a script restarted at instruction `pc` begins running so that every
// block it is inside is opened on the way: the instruction itself outside
// blocks; inside plain blocks the IF, ELSE's IF or LOOP of the innermost
// one; inside a branch block its command (the outermost such). `depth`
// counts the blocks open around that start, from the script's own top.
struct RestartPoint {
  uint32_t pc = 0;
  int32_t depth = 0;
};
RestartPoint EnclosingBlockStart(const ScriptSlot& slot, uint32_t pc);
// Forgets the branch exits above `depth` (blocks left by a jump).
void ForgetBranchExitsFrom(int32_t from);
inline void ForgetBranchExits(int32_t depth) {
  const int32_t from = depth > 0 ? depth : 0;
  if (from < Interpreter.exitsBelow) ForgetBranchExitsFrom(from);
}

// Jumps, calls and returns.
[[nodiscard]] CoreEnd Jump(OperandReader& r);
[[nodiscard]] CoreEnd Call(OperandReader& r);
[[nodiscard]] CoreEnd Go(OperandReader& r);
[[nodiscard]] CoreEnd EndOrReturn(OperandReader& r);
[[nodiscard]] CoreEnd CallSub(OperandReader& r);

void SetBlockDepth(int32_t depth);
void SetCallDepth(int32_t depth);

}  // namespace orvo::interp
