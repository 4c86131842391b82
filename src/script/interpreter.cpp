// The instruction step. Instruction layout: u16 line, u8 length (opcode
// included, so the next instruction starts at offset + 3 + length), u8
// opcode, operands. Control flow runs here; every other opcode goes through
// the command table.
#include "script/interpreter.h"

#include <algorithm>
#include <string>

#include "engine/state/global.h"
#include "save/state/save_state.h"
#include "script/image/image.h"
#include "script/image/opcodes.h"
#include "script/interp_internal.h"
#include "script/script_error.h"
#include "text/state/text_state.h"

namespace orvo {

InterpreterRecord Interpreter;
ScriptUpcallTable ScriptUpcalls;

namespace interp {

void SetBlockDepth(int32_t depth) {
  Interpreter.blockDepth = depth;
  SystemFlags[S::blockDepth] = depth;
}

void SetCallDepth(int32_t depth) {
  Interpreter.callDepth = depth;
  SystemFlags[S::callDepth] = depth;
}

}  // namespace interp

using namespace interp;

namespace {

bool HeldBeforeStep() {
  const GameStateRecord& g = GameState;
  if (g.manpuHold != 0 || g.sideMenuState == 3) return true;
  if (g.waitState != WaitState::Running && g.gameMode != GameMode::StaffRoll) return true;
  const int32_t besideEffects = SystemFlags[S::runBesideEffects];
  if (besideEffects == 0 && g.effectBusy != 0) return true;
  // 1 lets the script run beside effects of level 3 and above; with no
  // effect at all it runs as usual.
  if (besideEffects == 1 && g.effectBusy != 0 && g.effectBusy < 3) return true;
  return MessageWindow.animating != 0;
}

CoreEnd RunCore(OperandReader& r) {
  switch (r.opcode) {
    case Opcode::Assign:
      ExecuteAssignment(r);
      return CoreEnd::Finish;
    case Opcode::BlockOpen:
      return OpenBlock(r);
    case Opcode::BlockClose:
      return CloseBlock(r);
    case Opcode::Choice:
      return ChoiceLine(r);
    case Opcode::Jmp:
      return Jump(r);
    case Opcode::Call:
      return Call(r);
    case Opcode::Go:
      return Go(r);
    case Opcode::If:
    case Opcode::Loop:
      Interpreter.skipNext = EvaluateCondition(r) ? 0 : 1;
      return CoreEnd::Finish;
    case Opcode::Else:
      Interpreter.skipNext = Interpreter.skipNext == 2 ? 0 : 1;
      return CoreEnd::Finish;
    case Opcode::End:
      return EndOrReturn(r);
    case Opcode::Stop:
      MessageState.skip = 0;
      SystemFlags[S::skipHeld] = 0;
      return CoreEnd::StoreReturn1;
    case Opcode::Select:
    case Opcode::ClickMap:
    case Opcode::Switch:
    case Opcode::Cjmp:
      return OpenBranchBlock(r);
    case Opcode::Break:
      return BreakBranch(r);
    case Opcode::Call2:
      return CallSub(r);
    default:
      return CoreEnd::Finish;
  }
}

int FinishNormally(OperandReader& r) {
  SaveState.justRestored = 0;
  r.slot->pc = r.pc;
  return SystemFlags[S::oneStepPerTick] != 0 ? 1 : 0;
}

#ifndef ORVO_RELEASE
// The handler and OpcodeTable disagree about the instruction's operands:
// reported, and the script goes on at the next instruction.
void MisreadOperands(OperandReader& r) {
  const uint32_t end = r.InstructionEnd();
  std::string text(r.pc < end ? ScriptMessage::kOperandsLeft : ScriptMessage::kOperandsPassed);
  const std::string_view name = OpcodeTable[r.opcode].name;
  text += name.empty() ? std::to_string(r.opcode) : std::string(name);
  ReportScriptError(text);
  // An instruction whose length passes the code ends at the code's end,
  // where the next step reports the overrun.
  r.pc = std::min(end, r.Limit());
}
#endif

// Developer configuration: the reader stands exactly at the instruction's
// end after a step that did not place the pc itself.
void CheckInstructionEnd(OperandReader& r) {
#ifndef ORVO_RELEASE
  if (r.pc != r.InstructionEnd()) MisreadOperands(r);
#else
  (void)r;
#endif
}

int Broken(std::string_view message) {
  ReportScriptError(message);
  StopScript();
  return 1;
}

}  // namespace

int ExecuteInstruction() {
  const int slot = SystemFlags[S::subScriptActive] != 0 ? 1 : 0;
  if (HeldBeforeStep()) return 1;

  OperandReader r;
  r.slot = &ScriptSlots[slot];
  r.slotIndex = slot;
  r.start = r.slot->pc;
  SystemFlags[S::currentPc] = static_cast<int32_t>(r.start);
  if (uint64_t{r.start} + 4 > r.Limit()) return Broken(ScriptMessage::kCodeOverrun);
  const uint8_t* code = &r.slot->code[r.start];
  r.slot->currentLine = code[0] | (code[1] << 8);
  r.length = code[2];
  r.opcode = code[3];
  r.pc = r.start + 4;

  if (Interpreter.skipNext == 1 && r.opcode != Opcode::BlockOpen) {
    Interpreter.skipNext = 0;
    r.slot->pc = r.InstructionEnd();
    return 0;
  }

  const uint8_t kind = OpcodeTable[r.opcode].kind;
  if (kind == OpcodeKind::Command) {
    const int end = CommandTable[r.opcode](r);
    if (r.truncated) return Broken(ScriptMessage::kCodeOverrun);
    if (end != StepEnd::StopKeepPc) CheckInstructionEnd(r);
    switch (end) {
      case StepEnd::Extra:
        GameState.extraSteps = 1;
        return FinishNormally(r);
      case StepEnd::Hold:
        GameState.stopAfterStep = 1;
        return FinishNormally(r);
      case StepEnd::Stop:
        r.slot->pc = r.pc;
        return 1;
      case StepEnd::HoldStop:
        GameState.stopAfterStep = 1;
        r.slot->pc = r.pc;
        return 1;
      case StepEnd::StopKeepPc:
        return 1;
      default:
        return FinishNormally(r);
    }
  }

  const CoreEnd end = RunCore(r);
  if (r.truncated) return Broken(ScriptMessage::kCodeOverrun);
  if (kind == OpcodeKind::Core) CheckInstructionEnd(r);
  switch (end) {
    case CoreEnd::Return0:
      return 0;
    case CoreEnd::Return1:
      return 1;
    case CoreEnd::StoreReturn0:
      r.slot->pc = r.pc;
      return 0;
    case CoreEnd::StoreReturn1:
      r.slot->pc = r.pc;
      return 1;
    case CoreEnd::Fault:
      StopScript();
      return 1;
    default:
      return FinishNormally(r);
  }
}

void ResetInterpreter() {
  Interpreter = {};
  BranchTable = {};
  BranchBlock = {};
  ReadMessageBits().fill(0);
  for (int flag :
       {S::callDepth, S::blockDepth, S::currentPc, S::lastLineRead, S::subScriptActive}) {
    SystemFlags[flag] = 0;
  }
  for (int slot = 0; slot < kScriptSlotCount; ++slot) ForgetCodeMap(slot);
}

}  // namespace orvo
