// Condition and loop blocks, and the branch blocks SELECT, CLICKMAP, SWITCH
// and CJMP. Branch block operands:
//   SELECT   var preset, u8 n, n x target, target end
//   CLICKMAP str map,    u8 n, n x target, target end
//   SWITCH               u8 n, n x target, target end
//   CJMP     var select, u8 n, n x target, target end
// Each branch target is the `<` instruction of a branch (str text, expr
// condition); the end target is the block's closing `}` instruction.
#include <algorithm>
#include <vector>

#include "script/interp_internal.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"

namespace orvo {

std::array<BranchList, kMaxBlockDepth> BranchTable;
BranchBlockRecord BranchBlock;

BranchList* CurrentBranchList() {
  const int32_t d = Interpreter.blockDepth;
  return d >= 1 && d <= kMaxBlockDepth ? &BranchTable[d - 1] : nullptr;
}

namespace interp {

namespace {

// The exit recorded for the current depth by this call level and slot.
const BranchExit* CurrentExit(const OperandReader& r) {
  const int32_t d = Interpreter.blockDepth;
  if (d < 1 || d > kMaxBlockDepth) return nullptr;
  const BranchExit& e = Interpreter.branchExit[d - 1];
  if (!e.set || e.callDepth != Interpreter.callDepth || e.slot != r.slotIndex) return nullptr;
  return &e;
}

CoreEnd LeaveBranch(OperandReader& r) {
  const BranchExit* e = CurrentExit(r);
  if (!e) {
    ReportScriptError(ScriptMessage::kNoBranchExit);
    r.pc = r.InstructionEnd();
    return CoreEnd::Finish;
  }
  return JumpTo(r, e->target) ? CoreEnd::Finish : CoreEnd::Fault;
}

bool IsCancel(std::string_view text) { return SameName(text, "CANCEL"); }

}  // namespace

RestartPoint EnclosingBlockStart(const ScriptSlot& s, uint32_t pc) {
  struct OpenBlockEntry {
    uint32_t head;  // where running the block starts: its IF, LOOP or branch command
    bool branch;
  };
  std::vector<OpenBlockEntry> open;
  const size_t limit = CodeLimit(s);
  uint32_t chainHead = 0;   // the first of the IF / ELSE commands just run through
  uint32_t closedHead = 0;  // the head of the block closed last
  int previous = -1;        // opcode of the instruction before
  for (size_t at = 0; at + 4 <= limit && at < pc; at += 3 + s.code[at + 2]) {
    const uint32_t offset = static_cast<uint32_t>(at);
    const int op = s.code[at + 3];
    const bool afterCondition =
        previous == Opcode::If || previous == Opcode::Loop || previous == Opcode::Else;
    switch (op) {
      case Opcode::If:
      case Opcode::Loop:
        // `@IF A @IF B` on one line: the block starts at the first.
        if (!(previous == Opcode::If || previous == Opcode::Else)) chainHead = offset;
        break;
      case Opcode::Else:
        // The ELSE block is decided by its IF: running it starts there.
        chainHead = previous == Opcode::BlockClose ? closedHead : offset;
        break;
      case Opcode::BlockOpen:
        open.push_back({afterCondition ? chainHead : offset, false});
        break;
      case Opcode::Select:
      case Opcode::ClickMap:
      case Opcode::Switch:
      case Opcode::Cjmp:
        open.push_back({afterCondition ? chainHead : offset, true});
        break;
      case Opcode::BlockClose:
        if (!open.empty()) {
          closedHead = open.back().head;
          open.pop_back();
        }
        break;
      default:
        break;
    }
    previous = op;
  }
  if (open.empty()) return {pc, 0};
  // A branch block opens its choice again; the blocks outside it are plain
  // ones, which need nothing but their count.
  for (size_t k = 0; k < open.size(); ++k) {
    if (open[k].branch) return {open[k].head, static_cast<int32_t>(k)};
  }
  return {open.back().head, static_cast<int32_t>(open.size() - 1)};
}

void ForgetBranchExitsFrom(int32_t from) {
  for (int32_t i = from; i < kMaxBlockDepth; ++i) Interpreter.branchExit[i] = {};
  Interpreter.exitsBelow = from;
}

CoreEnd OpenBlock(OperandReader& r) {
  r.Byte();  // block kind
  const uint16_t target = r.Target();
  if (r.truncated) return CoreEnd::Finish;
  if (Interpreter.skipNext == 1) {
    Interpreter.skipNext = 2;
    return JumpTo(r, target) ? CoreEnd::Finish : CoreEnd::Fault;
  }
  if (Interpreter.blockDepth < kMaxCountedBlockDepth) SetBlockDepth(Interpreter.blockDepth + 1);
  return CoreEnd::Finish;
}

CoreEnd CloseBlock(OperandReader& r) {
  const uint8_t kind = r.Byte();
  const uint16_t target = r.Target();
  if (r.truncated) return CoreEnd::Finish;
  if (Interpreter.blockDepth <= 0) {
    ReportScriptError(ScriptMessage::kBlockNest);
    GameState.gameMode = GameMode::Idle;
    return CoreEnd::Return1;
  }
  SetBlockDepth(Interpreter.blockDepth - 1);
  ForgetBranchExits(Interpreter.blockDepth);
  if (kind == 2) return JumpTo(r, target) ? CoreEnd::Finish : CoreEnd::Fault;
  return CoreEnd::Finish;
}

CoreEnd ChoiceLine(OperandReader& r) { return LeaveBranch(r); }

CoreEnd BreakBranch(OperandReader& r) { return LeaveBranch(r); }

CoreEnd OpenBranchBlock(OperandReader& r) {
  const int op = r.opcode;
  if (ScriptUpcalls.removeMarkedSpeaker) ScriptUpcalls.removeMarkedSpeaker();
  BranchBlock.cancelTarget = 0;
  SetBlockDepth(Interpreter.blockDepth + 1);
  const int32_t depth = Interpreter.blockDepth;

  int32_t preset = 0;
  std::string mapName;
  if (op == Opcode::Select || op == Opcode::Cjmp) {
    const uint16_t var = r.Var();
    if (!r.truncated && var != kNoVariable)
      preset = ReadVariable(var) + (op == Opcode::Cjmp ? 1 : 0);
  } else if (op == Opcode::ClickMap) {
    mapName = r.Str();
  }
  const int n = r.Byte();
  std::array<uint16_t, 256> targets{};
  for (int k = 0; k < n; ++k) targets[k] = r.Target();
  const uint16_t endTarget = r.Target();
  if (r.truncated) return CoreEnd::Finish;
  if (!CheckTarget(r, endTarget)) return CoreEnd::Fault;
  for (int k = 0; k < n; ++k) {
    if (!CheckTarget(r, targets[k])) return CoreEnd::Fault;
  }

  if (depth > kMaxBlockDepth) {
    // No table for this depth: the block is passed over; its `}` closes it.
    ReportScriptError(ScriptMessage::kBranchDepth);
    r.pc = endTarget;
    return CoreEnd::StoreReturn0;
  }
  BranchList& list = BranchTable[depth - 1];
  list = {};
  BranchBlock.enabled.fill(false);
  bool reportedFull = false;
  std::array<uint32_t, 256> bodies{};
  int switchChoice = -1;
  for (int k = 0; k < n; ++k) {
    OperandReader b = r;
    b.start = targets[k];
    b.pc = targets[k] + 4u;
    std::string text = b.Str();
    bool visible = false;
    if (b.pc < b.Limit() && b.slot->code[b.pc] == 255) {
      b.pc += 1;
      visible = true;
    } else {
      visible = EvaluateCondition(b);
      if (visible && op == Opcode::Switch && switchChoice < 0) switchChoice = k;
    }
    if (b.truncated) {
      r.truncated = true;
      return CoreEnd::Finish;
    }
    bodies[k] = b.pc;
    if (!visible) continue;
    if (IsCancel(text)) {
      BranchBlock.cancelTarget = b.pc;
      continue;
    }
    if (list.count == kMaxBranches) {
      if (!reportedFull) ReportScriptError(ScriptMessage::kTooManyBranches);
      reportedFull = true;
      continue;
    }
    if (k < kMaxBranches) BranchBlock.enabled[k] = true;
    list.texts[list.count] = std::move(text);
    list.targets[list.count] = b.pc;
    ++list.count;
  }
  Interpreter.branchExit[depth - 1] = {true, endTarget, Interpreter.callDepth, r.slotIndex};
  Interpreter.exitsBelow = std::max(Interpreter.exitsBelow, depth);

  if (op == Opcode::Switch) {
    r.pc = switchChoice >= 0 ? bodies[switchChoice] : endTarget;
    return CoreEnd::StoreReturn0;
  }
  // CJMP always selects; without a usable selector it would sit on its
  // instruction for ever, so it leaves the block like a preset out of range.
  if (preset != 0 || op == Opcode::Cjmp) {
    if (preset < 1 || preset > n) {
      ReportScriptError(ScriptMessage::kBranchPreset);
      r.pc = endTarget;
    } else {
      r.pc = bodies[preset - 1];
    }
    return CoreEnd::StoreReturn0;
  }
  // The screen sets the game mode and later slot 0's pc at the chosen body;
  // until then the slot stays on this instruction.
  if (op == Opcode::Select) {
    if (ScriptUpcalls.openChoices) {
      ScriptUpcalls.openChoices();
    } else {
      GameState.gameMode = GameMode::Choice;
    }
  } else {
    if (ScriptUpcalls.openClickMap) {
      ScriptUpcalls.openClickMap(mapName);
    } else {
      GameState.gameMode = GameMode::ClickMap;
    }
  }
  GameState.extraSteps = 0;
  GameState.stopAfterStep = 1;
  return CoreEnd::Return1;
}

}  // namespace interp
}  // namespace orvo
