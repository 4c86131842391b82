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

namespace ExprFixed {
enum : uint8_t { No, True, False };  // the result fixed by a logical operator
}

namespace ExprTail {
enum : uint8_t {
  Assignment = 1,
  Ended = 2,      // the end token was read
  Truncated = 4,  // a token passed the code
  HasTarget = 8,  // assignment: the first variable was read
};
}

struct ExprStep;
// Runs the step at `s` and the ones after it, the running state (both sides
// and the fixed result) passed along; answers the expression's result.
using ExprRunner = bool (*)(const ExprStep* s, int32_t left, int32_t right, uint8_t fixed);

struct ExprStep {
  ExprRunner run = nullptr;
  int32_t constant = 0;         // constant values
  uint8_t cmp = ExprCmp::None;  // logical operators and the conclusion: the comparison in effect
  uint8_t tail = 0;             // the conclusion: ExprTail bits
  VariableRef var;              // variable values; the assignment's target
};

// Decodes the expression at the reader into `steps` (room for
// kMaxExpressionSteps) and answers how many there are, the conclusion last;
// the reader ends after the end token, or where a token passed the code (the
// reader is then truncated).
int DecodeExpression(OperandReader& r, bool assignment, ExprStep* steps);

// Runs decoded steps: the condition's result, or false after writing the
// assignment's target. A bad or overlong expression is reported at its
// conclusion; a truncated one answers false after its steps.
inline bool RunExpression(const ExprStep* steps) { return steps->run(steps, 0, 0, ExprFixed::No); }

namespace DecodedForm {
enum : uint8_t { Assign, Condition, Else, BlockOpen, BlockClose };
}

struct DecodedInstruction {
  uint8_t form = DecodedForm::Else;
  uint8_t opcode = 0;
  uint8_t blockKind = 0;
  bool targetIsStart = false;  // blocks: the target starts an instruction
  uint16_t line = 0;
  uint32_t next = 0;                // the instruction's end: offset + 3 + length
  uint32_t end = 0;                 // where its operands end (next for all kept forms but blocks)
  uint32_t target = 0;              // blocks
  const ExprStep* steps = nullptr;  // assignments and conditions
};

inline constexpr uint16_t kNotDecoded = 0;
inline constexpr uint16_t kByteReader = 0xFFFF;  // above any entry: offsets stay below 60000

// The instructions decoded in one slot, kept while its code version stays.
struct DecodedSlot {
  uint64_t version = 0;
  uint32_t limit = 0;        // 0 with version 0: nothing kept
  std::vector<uint16_t> at;  // by code offset: kNotDecoded, kByteReader or entry + 1
  std::vector<DecodedInstruction> entries;
  // Never grown past the capacity reserved at the start, so that entries
  // can point into it.
  std::vector<ExprStep> steps;
};
extern std::array<DecodedSlot, kScriptSlotCount> DecodedSlots;

// The decoded instruction at pc of the slot (pc + 4 inside its code),
// decoding it on first use; nullptr when the byte reader must run it.
const DecodedInstruction* DecodeAt(int slot, uint32_t pc);

// The entry of pc in the slot's table when the table is for the slot's
// current code (`s` the slot, `limit` its code limit): kByteReader, or
// entry + 1; kNotDecoded otherwise (DecodeAt then decides).
inline uint16_t KeptEntry(int slot, const ScriptSlot& s, uint32_t pc, uint32_t limit) {
  const DecodedSlot& d = DecodedSlots[slot];
  if (d.version != s.codeVersion || d.limit != limit) return kNotDecoded;
  return d.at[pc];
}

inline const DecodedInstruction& EntryOf(int slot, uint16_t entry) {
  return DecodedSlots[slot].entries[entry - 1u];
}

}  // namespace orvo::interp
