// The instruction step. Instruction layout: u16 line, u8 length (opcode
// included, so the next instruction starts at offset + 3 + length), u8
// opcode, operands. Control flow runs here; every other opcode goes through
// the command table.
#include "script/interpreter.h"

#include "engine/state/global.h"
#include "save/state/save_state.h"
#include "script/image/image.h"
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

enum : int {
  kAssign = 6,
  kOpenBlock = 8,
  kCloseBlock = 9,
  kChoiceLine = 10,
  kJump = 26,
  kCall = 27,
  kGo = 28,
  kIf = 29,
  kElse = 30,
  kEnd = 31,
  kStop = 32,
  kSelect = 33,
  kClickMap = 34,
  kLoop = 41,
  kSwitch = 42,
  kCjmp = 52,
  kBreak = 67,
  kCallSub = 108,
};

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
    case kAssign:
      ExecuteAssignment(r);
      return CoreEnd::Finish;
    case kOpenBlock:
      return OpenBlock(r);
    case kCloseBlock:
      return CloseBlock(r);
    case kChoiceLine:
      return ChoiceLine(r);
    case kJump:
      return Jump(r);
    case kCall:
      return Call(r);
    case kGo:
      return Go(r);
    case kIf:
    case kLoop:
      Interpreter.skipNext = EvaluateCondition(r) ? 0 : 1;
      return CoreEnd::Finish;
    case kElse:
      Interpreter.skipNext = Interpreter.skipNext == 2 ? 0 : 1;
      return CoreEnd::Finish;
    case kEnd:
      return EndOrReturn(r);
    case kStop:
      MessageState.skip = 0;
      SystemFlags[S::skipHeld] = 0;
      return CoreEnd::StoreReturn1;
    case kSelect:
    case kClickMap:
    case kSwitch:
    case kCjmp:
      return OpenBranchBlock(r);
    case kBreak:
      return BreakBranch(r);
    case kCallSub:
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

  if (Interpreter.skipNext == 1 && r.opcode != kOpenBlock) {
    Interpreter.skipNext = 0;
    r.slot->pc = r.InstructionEnd();
    return 0;
  }

  if (!IsCoreOpcode(r.opcode)) {
    const int end = CommandTable[r.opcode](r);
    if (r.truncated) return Broken(ScriptMessage::kCodeOverrun);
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
      case StepEnd::StopKeepPc:
        return 1;
      default:
        return FinishNormally(r);
    }
  }

  const CoreEnd end = RunCore(r);
  if (r.truncated) return Broken(ScriptMessage::kCodeOverrun);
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
