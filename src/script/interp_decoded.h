#pragma once
// Decoded expressions and instructions, shared inside the interpreter's
// modules; not for other subsystems.
//
// An expression is decoded once into steps: each value with the operator and
// the side it goes to, each logical operator with the comparison in effect,
// and last the conclusion (the assignment's write or the condition's
// decision). Which side a value goes to and with which operator follows from
// the tokens alone, so only values and comparisons are left to the run. Each
// step carries the function that runs it, picked at decoding for its kind of
// value and its operator.
#include <array>
#include <cstdint>
#include <vector>

#include "script/commands.h"
#include "script/image/image.h"
#include "script/variables.h"

namespace orvo::interp {

inline constexpr int kMaxExpressionTokens = 256;
// Every token gives at most one step; the conclusion comes last.
inline constexpr int kMaxExpressionSteps = kMaxExpressionTokens + 1;

namespace ExprCmp {
enum : uint8_t { None, Eq, Ne, Gt, Ge, Lt, Le, Assign };
}

struct ExprState {
  int32_t sides[2] = {0, 0};  // left, and right once a comparison is pending
  uint8_t fixed = 0;          // 1 true, 2 false: fixed by a logical operator
  bool result = false;
};

struct ExprStep;
using ExprRunner = void (*)(const ExprStep& step, ExprState& state);

struct ExprStep {
  ExprRunner run = nullptr;
  int32_t constant = 0;         // constant values
  uint8_t side = 0;             // values: 1 once a comparison or the assignment is pending
  uint8_t cmp = ExprCmp::None;  // logical operators and the conclusion: the comparison in effect
  uint8_t tail = 0;             // the conclusion: ExprTail bits
  VariableRef var;              // variable values; the assignment's target
};

namespace ExprTail {
enum : uint8_t {
  Assignment = 1,
  Ended = 2,      // the end token was read
  Truncated = 4,  // a token passed the code
  HasTarget = 8,  // assignment: the first variable was read
};
}

// Decodes the expression at the reader into `steps` (room for
// kMaxExpressionSteps) and answers how many there are; the reader ends after
// the end token, or where a token passed the code (the reader is then
// truncated).
int DecodeExpression(OperandReader& r, bool assignment, ExprStep* steps);
// The tail bits of decoded steps (those of the conclusion).
inline uint8_t TailOf(const ExprStep* steps, int count) { return steps[count - 1].tail; }

// Runs decoded steps: the condition's result, or false after writing the
// assignment's target. A bad or overlong expression is reported at its
// conclusion; a truncated one answers false after its steps.
inline bool RunExpression(const ExprStep* steps, int count) {
  ExprState state;
  for (int i = 0; i < count; ++i) steps[i].run(steps[i], state);
  return state.result;
}

namespace DecodedForm {
enum : uint8_t { Assign, Condition, Else, BlockOpen, BlockClose };
}

struct DecodedInstruction {
  uint8_t form = DecodedForm::Else;
  uint8_t opcode = 0;
  uint8_t blockKind = 0;
  bool targetIsStart = false;  // blocks: the target starts an instruction
  uint16_t line = 0;
  uint32_t next = 0;    // the instruction's end: offset + 3 + length
  uint32_t end = 0;     // where its operands end (next for all kept forms but blocks)
  uint32_t target = 0;  // blocks
  uint32_t firstStep = 0;
  int32_t stepCount = 0;
};

inline constexpr uint16_t kNotDecoded = 0;
inline constexpr uint16_t kByteReader = 0xFFFF;  // above any entry: offsets stay below 60000

// The instructions decoded in one slot, kept while its code version stays.
struct DecodedSlot {
  uint64_t version = 0;
  uint32_t limit = 0;        // 0 with version 0: nothing kept
  std::vector<uint16_t> at;  // by code offset: kNotDecoded, kByteReader or entry + 1
  std::vector<DecodedInstruction> entries;
  std::vector<ExprStep> steps;
};
extern std::array<DecodedSlot, kScriptSlotCount> DecodedSlots;

// Decodes the instruction at pc of the slot (pc + 4 inside its code) unless
// it was; nullptr when the byte reader must run it.
const DecodedInstruction* DecodeAt(int slot, uint32_t pc);

// The decoded instruction at pc of slot `slot` (pc + 4 inside `limit`, the
// slot's code limit), decoding it on first use; nullptr when the byte reader
// must run it.
inline const DecodedInstruction* FindDecoded(int slot, uint32_t pc, uint32_t limit) {
  const DecodedSlot& d = DecodedSlots[slot];
  if (d.version == ScriptSlots[slot].codeVersion && d.limit == limit) {
    const uint16_t index = d.at[pc];
    if (index == kByteReader) return nullptr;
    if (index != kNotDecoded) return &d.entries[index - 1];
  }
  return DecodeAt(slot, pc);
}

inline const ExprStep* StepsOf(int slot, const DecodedInstruction& instruction) {
  return DecodedSlots[slot].steps.data() + instruction.firstStep;
}

}  // namespace orvo::interp
