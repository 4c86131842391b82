// The instruction step. Instruction layout: u16 line, u8 length (opcode
// included, so the next instruction starts at offset + 3 + length), u8
// opcode, operands. Control flow runs here; every other opcode goes through
// the command table.
#include "script/interpreter.h"

#include <algorithm>
#include <string>

#include "script/image/image.h"
#include "script/image/opcodes.h"
#include "script/interp_decoded.h"
#include "script/interp_internal.h"
#include "script/script_error.h"
#include "state/engine/global.h"
#include "state/save/save_state.h"
#include "state/text/text_state.h"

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
  // The usual case in one test: nothing at all holds the script.
  if ((g.manpuHold | g.effectBusy | MessageWindow.animating) == 0 &&
      g.sideMenuState != SideMenu::Side && g.waitState == WaitState::Running) {
    return false;
  }
  if (g.manpuHold != 0 || g.sideMenuState == SideMenu::Side) return true;
  if (g.waitState != WaitState::Running && g.gameMode != GameMode::StaffRoll) return true;
  const int32_t besideEffects = SystemFlags[S::runBesideEffects];
  if (besideEffects == 0 && g.effectBusy != EffectBusy::None) return true;
  // 1 lets the script run beside effects of level 3 and above; with no
  // effect at all it runs as usual.
  if (besideEffects == 1 && g.effectBusy != EffectBusy::None && g.effectBusy < EffectBusy::LineUp)
    return true;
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

void FinishStores(ScriptSlot& s, uint32_t pc) {
  SaveState.justRestored = 0;
  s.pc = pc;
}

// 1 when the script runs one instruction a tick.
int StopsAfterStep() { return SystemFlags[S::oneStepPerTick] != 0 ? 1 : 0; }

int FinishAt(ScriptSlot& s, uint32_t pc) {
  FinishStores(s, pc);
  return StopsAfterStep();
}

int FinishNormally(OperandReader& r) { return FinishAt(*r.slot, r.pc); }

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

// Runs the instruction at `start` from its bytes (every opcode, every broken
// form).
int ReadAndExecute(int slot, uint32_t start) {
  OperandReader r;
  r.slot = &ScriptSlots[slot];
  r.slotIndex = slot;
  r.start = start;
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

// The steps of decoded assignments and conditions. Nothing an expression
// reads, writes or reports depends on the slot's pc or the restored mark, so
// the step's end is stored before the expression runs; S10 is read after it,
// as the expression may set S10.
[[gnu::noinline]] int RunAssignment(const ExprStep* steps) {
  RunExpression(steps);
  return StopsAfterStep();
}

[[gnu::noinline]] int RunCondition(const ExprStep* steps) {
  Interpreter.skipNext = RunExpression(steps) ? 0 : 1;
  return StopsAfterStep();
}

// Runs the decoded instruction at `start` exactly as ReadAndExecute runs its
// bytes, and leaves the rare cases to it (a `}` outside any block, a block's
// jump to an offset that starts no instruction).
inline int RunDecoded(int slot, ScriptSlot& s, const DecodedInstruction& d, uint32_t start) {
  s.currentLine = d.line;
  if (Interpreter.skipNext == 1 && d.opcode != Opcode::BlockOpen) {
    Interpreter.skipNext = 0;
    s.pc = d.next;
    return 0;
  }
  switch (d.form) {
    case DecodedForm::Assign:
      FinishStores(s, d.end);
      return RunAssignment(d.steps);
    case DecodedForm::Condition:
      FinishStores(s, d.end);
      return RunCondition(d.steps);
    case DecodedForm::Else:
      Interpreter.skipNext = Interpreter.skipNext == 2 ? 0 : 1;
      return FinishAt(s, d.end);
    case DecodedForm::BlockOpen:
      if (Interpreter.skipNext != 1) {
        if (Interpreter.blockDepth < kMaxCountedBlockDepth) {
          SetBlockDepth(Interpreter.blockDepth + 1);
        }
        return FinishAt(s, d.end);
      }
      if (!d.targetIsStart) return ReadAndExecute(slot, start);
      Interpreter.skipNext = 2;
      return FinishAt(s, d.target);
    default:  // BlockClose
      if (Interpreter.blockDepth <= 0 || (d.blockKind == 2 && !d.targetIsStart)) {
        return ReadAndExecute(slot, start);
      }
      FinishStores(s, d.blockKind == 2 ? d.target : d.end);
      SetBlockDepth(Interpreter.blockDepth - 1);
      ForgetBranchExits(Interpreter.blockDepth);
      return StopsAfterStep();
  }
}

// The step of an instruction not decoded yet, or left to the byte reader.
[[gnu::noinline]] int DecodeAndExecute(int slot, uint32_t start) {
  if (const DecodedInstruction* d = DecodeAt(slot, start)) {
    return RunDecoded(slot, ScriptSlots[slot], *d, start);
  }
  return ReadAndExecute(slot, start);
}

}  // namespace

int ExecuteInstruction() {
  const int slot = SystemFlags[S::subScriptActive] != 0 ? 1 : 0;
  if (HeldBeforeStep()) return 1;
  ScriptSlot& s = ScriptSlots[slot];
  const uint32_t start = s.pc;
  SystemFlags[S::currentPc] = static_cast<int32_t>(start);
  const uint32_t limit = CodeLimit(s);
  if (uint64_t{start} + 4 > limit) return Broken(ScriptMessage::kCodeOverrun);
  const uint16_t entry = KeptEntry(slot, s, start, limit);
  if (entry == kByteReader) return ReadAndExecute(slot, start);
  if (entry == kNotDecoded) return DecodeAndExecute(slot, start);
  return RunDecoded(slot, s, EntryOf(slot, entry), start);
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
  for (int slot = 0; slot < kScriptSlotCount; ++slot) ForgetSlotCode(slot);
}

}  // namespace orvo
