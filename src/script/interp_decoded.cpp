// The instructions the interpreter has decoded, kept by slot and offset while
// the slot's code version stays. An instruction is decoded the first time it
// runs: an expression into its steps, a block's target checked once. Only
// well-formed assignments, conditions, ELSE and blocks are kept; anything
// else (other opcodes, operands that pass the code or the instruction's end,
// an expression without its end token) is marked for the byte reader, which
// reports it as before.
#include "script/interp_decoded.h"

#include "script/image/opcodes.h"
#include "script/interp_internal.h"
#include "script/interpreter.h"

namespace orvo::interp {

std::array<DecodedSlot, kScriptSlotCount> DecodedSlots;

namespace {

// Starts the slot's table afresh for its current code.
void Restart(DecodedSlot& d, const ScriptSlot& s) {
  d.version = s.codeVersion;
  d.limit = CodeLimit(s);
  d.at.assign(d.limit, kNotDecoded);
  d.entries.clear();
  d.steps.clear();
  // Each step comes from a code byte of its own unless instructions overlap;
  // an expression that would pass the room is left to the byte reader.
  d.steps.reserve(d.limit);
}

bool DecodeExpressionInto(DecodedSlot& d, OperandReader& r, DecodedInstruction* out) {
  static std::array<ExprStep, kMaxExpressionSteps> steps;
  const int count = DecodeExpression(r, r.opcode == Opcode::Assign, steps.data());
  const uint8_t tail = steps[static_cast<size_t>(count - 1)].tail;
  if ((tail & ExprTail::Truncated) || !(tail & ExprTail::Ended)) return false;
  if (d.steps.size() + static_cast<size_t>(count) > d.steps.capacity()) return false;
  out->steps = d.steps.data() + d.steps.size();
  d.steps.insert(d.steps.end(), steps.begin(), steps.begin() + count);
  out->form = r.opcode == Opcode::Assign ? DecodedForm::Assign : DecodedForm::Condition;
  return true;
}

bool DecodeBlock(OperandReader& r, DecodedInstruction* out) {
  out->blockKind = r.Byte();
  out->target = r.Target();
  if (r.truncated) return false;
  out->targetIsStart = IsInstructionStart(r.slotIndex, out->target);
  out->form = r.opcode == Opcode::BlockOpen ? DecodedForm::BlockOpen : DecodedForm::BlockClose;
  return true;
}

// Decodes the instruction at pc into *out; false when the byte reader must
// run it.
bool Decode(DecodedSlot& d, int slot, uint32_t pc, DecodedInstruction* out) {
  OperandReader r;
  r.slot = &ScriptSlots[slot];
  r.slotIndex = slot;
  r.start = pc;
  const uint8_t* code = &r.slot->code[pc];
  r.length = code[2];
  r.opcode = code[3];
  r.pc = pc + 4;
  out->line = static_cast<uint16_t>(code[0] | (code[1] << 8));
  out->opcode = r.opcode;
  out->next = r.InstructionEnd();
  bool kept = false;
  switch (r.opcode) {
    case Opcode::Assign:
    case Opcode::If:
    case Opcode::Loop:
      // An expression that does not end at the instruction's end is left to
      // the byte reader, which reports it in the developer configuration.
      kept = DecodeExpressionInto(d, r, out) && r.pc == out->next;
      break;
    case Opcode::Else:
      out->form = DecodedForm::Else;
      kept = r.pc == out->next;
      break;
    case Opcode::BlockOpen:
    case Opcode::BlockClose:
      kept = DecodeBlock(r, out);
      break;
    default:
      break;
  }
  out->end = r.pc;
  return kept;
}

}  // namespace

const DecodedInstruction* DecodeAt(int slot, uint32_t pc) {
  DecodedSlot& d = DecodedSlots[slot];
  const ScriptSlot& s = ScriptSlots[slot];
  if (s.codeVersion == 0) return nullptr;  // code never marked: nothing is kept
  if (d.version != s.codeVersion || d.limit != CodeLimit(s)) Restart(d, s);
  if (uint64_t{pc} + 4 > d.limit) return nullptr;
  uint16_t& index = d.at[pc];
  if (index == kNotDecoded) {
    DecodedInstruction entry;
    const size_t steps = d.steps.size();
    if (Decode(d, slot, pc, &entry)) {
      d.entries.push_back(entry);
      index = static_cast<uint16_t>(d.entries.size());
    } else {
      d.steps.resize(steps);  // an expression kept before its instruction was refused
      index = kByteReader;
    }
  }
  return index == kByteReader ? nullptr : &d.entries[index - 1];
}

void ForgetDecodedInstructions(int slot) {
  DecodedSlots[slot].version = 0;
  DecodedSlots[slot].limit = 0;
}

}  // namespace orvo::interp
