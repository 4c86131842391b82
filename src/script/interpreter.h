#pragma once
// The script interpreter: one instruction per call, control flow, calls and
// returns across scripts, blocks and branch blocks, read tracking, and the
// run-time evaluation of expressions given as text. Commands that are not
// control flow go through the table of script/commands.h.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/commands.h"
#include "script/image/image.h"
#include "script/upcalls.h"

namespace orvo {

// Headless runs have a virtual clock, so the 12 ms budget never ends a run
// loop; this many instructions in one tick end it instead.
inline constexpr int kHeadlessInstructionCap = 100000;

inline constexpr int kMaxCallDepth = 10;
inline constexpr int kMaxBranches = 30;
inline constexpr int kReadMessageBitCount = 524288;

struct CallFrame {
  std::string scriptName;  // upper-cased, CP932
  uint32_t returnPc = 0;
  int32_t savedBlockDepth = 0;  // the caller's block depth
};

// Where a `<` or BREAK leaves the branch block open at a depth. The call
// level and slot that opened the block are kept so that a script never
// leaves through another script's block.
struct BranchExit {
  bool set = false;
  uint32_t target = 0;  // offset of the block's closing `}` instruction
  int32_t callDepth = 0;
  int slot = 0;
};

struct InterpreterRecord {
  int32_t skipNext = 0;  // 0 run; 1 skip the next instruction or block; 2 a block was just skipped
  int32_t blockDepth = 0;
  std::array<BranchExit, kMaxBlockDepth> branchExit{};  // index = depth - 1
  // No branchExit entry at this index or above is set (leaving a block need
  // not look at them).
  int32_t exitsBelow = 0;
  std::array<CallFrame, kMaxCallDepth> callStack{};  // index = call level - 1
  int32_t callDepth = 0;
  std::string mainScriptName;  // the script in slot 0, upper-cased
  int32_t lineBase = 0;        // read-message bit of its line 0 (negative: not tracked)
  std::string subScriptName;
};
extern InterpreterRecord Interpreter;

// The visible branches of the branch block opened at one depth, read by the
// choice and click-map screens.
struct BranchList {
  std::array<std::string, kMaxBranches> texts{};
  std::array<uint32_t, kMaxBranches> targets{};  // where the chosen branch's body starts
  int32_t count = 0;
};
extern std::array<BranchList, kMaxBlockDepth> BranchTable;  // index = depth - 1

// The branch block being opened: enabled flags by branch (all of them, hidden
// ones included), and the body of its CANCEL branch (0: none).
struct BranchBlockRecord {
  std::array<bool, kMaxBranches> enabled{};
  uint32_t cancelTarget = 0;
};
extern BranchBlockRecord BranchBlock;

// The current depth's list, or nullptr outside any branch block.
BranchList* CurrentBranchList();

// Executes one instruction of the main script in slot 0 (of slot 1 while a
// CALL2 sub-script runs): 1 when the script must stop for this tick, 0 when
// the run loop may go on.
[[nodiscard]] int ExecuteInstruction();

// Loads `target` ("NAME" or "NAME:LABEL") into slot 0; as a call it pushes a
// frame first. False when the script is missing (reported, nothing changed)
// or the call stack is full.
[[nodiscard]] bool LoadMainScript(std::string_view target, bool asCall);
// The start-up's entry: LoadMainScript(name, false), then the game mode Script.
[[nodiscard]] bool StartScript(std::string_view name);
// Slot 0's pc = the label's offset. False for an unknown label (reported).
[[nodiscard]] bool GotoLabel(std::string_view label);
// Slot 0's pc = the first instruction whose line is n or more (the last
// instruction when none is). False when no instruction has such a line.
[[nodiscard]] bool SeekLine(int32_t line);
// The developer reload: slot 0's script loaded again by name (a build just
// made it anew) and run from the first instruction of `line` or later (the
// last one when none is: `pastEnd`). Inside a block it starts at the
// enclosing block's start, with the block depth of the blocks around that,
// so that every `}` it meets closes a block it opened. The call frames and
// variables stay. False when the script cannot be loaded (reported).
[[nodiscard]] bool ReloadMainScript(int32_t line, bool* pastEnd);
// True when `offset` starts an instruction of the slot's code.
bool IsInstructionStart(int slot, uint32_t offset);

// Expressions at the reader's pc; the reader ends after the closing token.
bool EvaluateCondition(OperandReader& reader);
void ExecuteAssignment(OperandReader& reader);
// Compiles the text with the expression compiler into slot 3 and evaluates it
// as a condition (click-map conditions).
bool EvaluateText(std::string_view text);

// Read tracking for message and name lines: the text colour (S messageColour or
// readMessageColour).
int32_t CheckRead();
// The read-message bits; they belong to the global save file.
std::array<uint8_t, kReadMessageBitCount / 8>& ReadMessageBits();

int CallDepth();
const std::string& MainScriptName();
// The call stack's script names and the running one, joined by "→" (CP932),
// for the debugger.
std::string ScriptChain();

// Registers, branch tables and read bits back to their start (tests and a
// fresh run). Variables, slots and the command table are left alone.
void ResetInterpreter();

}  // namespace orvo
