// Expression evaluation. Token stream (one byte each unless stated):
//   0..234   variable: encoded index = this byte * 256 + the next byte
//   235      constant: u8        236  constant: s16      237  constant: s32
//   238..244 + - * / and or %    245..250  = <> > >= < <=
//   251      logical and         252  logical or
//   253, 254 brackets            255  end
// Evaluation runs strictly left to right with no precedence; brackets only
// cancel the pending operator. Values are 32-bit and wrap.

#include <utility>

#include "script/interp_decoded.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"
#include "state/engine/global.h"

namespace orvo {

namespace interp {

namespace {

namespace Op {
enum : uint8_t { None, Add, Sub, Mul, Div, And, Or, Rem, Count };
}

// Where a value comes from, as the value runners are specialised.
namespace Source {
enum : uint8_t { Constant, I16, U8, I32, Bit, Other, Count };
}

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// A division by zero is handled by DivideByZero; 32-bit division is exact
// everywhere else once a divisor of -1 is taken apart (INT32_MIN / -1 wraps
// to INT32_MIN instead of trapping).
template <uint8_t kOp>
int32_t Apply(int32_t a, int32_t b) {
  if constexpr (kOp == Op::Sub) {
    return Wrap(int64_t{a} - b);
  } else if constexpr (kOp == Op::Mul) {
    return Wrap(int64_t{a} * b);
  } else if constexpr (kOp == Op::Div) {
    return b == -1 ? Wrap(-int64_t{a}) : a / b;
  } else if constexpr (kOp == Op::Rem) {
    return b == -1 ? 0 : a % b;
  } else if constexpr (kOp == Op::And) {
    return a & b;
  } else if constexpr (kOp == Op::Or) {
    return a | b;
  } else {
    return Wrap(int64_t{a} + b);
  }
}

template <uint8_t kSource>
int32_t Fetch(const ExprStep& s) {
  if constexpr (kSource == Source::Constant) {
    return s.constant;
  } else if constexpr (kSource == Source::I16) {
    return *static_cast<const int16_t*>(s.var.at);
  } else if constexpr (kSource == Source::U8) {
    return *static_cast<const uint8_t*>(s.var.at);
  } else if constexpr (kSource == Source::I32) {
    return *static_cast<const int32_t*>(s.var.at);
  } else if constexpr (kSource == Source::Bit) {
    return (*static_cast<const uint8_t*>(s.var.at) & s.var.mask) != 0;
  } else {
    return ReadVariable(s.var);
  }
}

bool Compare(uint8_t cmp, int32_t a, int32_t b) {
  switch (cmp) {
    case ExprCmp::Eq:
      return a == b;
    case ExprCmp::Ne:
      return a != b;
    case ExprCmp::Gt:
      return a > b;
    case ExprCmp::Ge:
      return a >= b;
    case ExprCmp::Lt:
      return a < b;
    case ExprCmp::Le:
      return a <= b;
    default:
      return false;
  }
}

// The result of a division by zero is 0, reported; the run goes on.
template <bool kRight>
[[gnu::noinline]] bool DivideByZero(const ExprStep* s, int32_t left, int32_t right, uint8_t fixed) {
  ReportScriptError(ScriptMessage::kDivisionByZero);
  (kRight ? right : left) = 0;
  return s[1].run(s + 1, left, right, fixed);
}

template <uint8_t kSource, uint8_t kOp, bool kRight>
bool RunValue(const ExprStep* s, int32_t left, int32_t right, uint8_t fixed) {
  const int32_t value = Fetch<kSource>(*s);
  if constexpr (kOp == Op::Div || kOp == Op::Rem) {
    if (value == 0) return DivideByZero<kRight>(s, left, right, fixed);
  }
  if constexpr (kRight) {
    right = Apply<kOp>(right, value);
  } else {
    left = Apply<kOp>(left, value);
  }
  return s[1].run(s + 1, left, right, fixed);
}

using RunnerRow = std::array<ExprRunner, Op::Count>;

template <uint8_t kSource, bool kRight, size_t... kOps>
constexpr RunnerRow ValueRow(std::index_sequence<kOps...>) {
  return {&RunValue<kSource, static_cast<uint8_t>(kOps), kRight>...};
}

template <bool kRight, size_t... kSources>
constexpr std::array<RunnerRow, Source::Count> ValueTable(std::index_sequence<kSources...>) {
  return {
      ValueRow<static_cast<uint8_t>(kSources), kRight>(std::make_index_sequence<Op::Count>())...};
}

// By side, source and operator (Op::None runs as Add and is never picked).
constexpr std::array<std::array<RunnerRow, Source::Count>, 2> kValueRunners = {
    ValueTable<false>(std::make_index_sequence<Source::Count>()),
    ValueTable<true>(std::make_index_sequence<Source::Count>()),
};

uint8_t SourceOf(const VariableRef& v) {
  switch (v.kind) {
    case VariableKind::I16:
      return Source::I16;
    case VariableKind::U8:
      return Source::U8;
    case VariableKind::I32:
      return Source::I32;
    case VariableKind::Bit:
    case VariableKind::SetBit:
      return Source::Bit;
    default:
      return Source::Other;
  }
}

bool RunLogicalAnd(const ExprStep* s, int32_t left, int32_t right, uint8_t fixed) {
  if (!Compare(s->cmp, left, right)) fixed = ExprFixed::False;
  return s[1].run(s + 1, 0, 0, fixed);
}

bool RunLogicalOr(const ExprStep* s, int32_t left, int32_t right, uint8_t fixed) {
  // A false fixed by an and stays: A and B or C is false when A is.
  if (Compare(s->cmp, left, right) && fixed != ExprFixed::False) fixed = ExprFixed::True;
  return s[1].run(s + 1, 0, 0, fixed);
}

// The conclusions of a well-formed assignment.
bool WriteTarget(const ExprStep* s, int32_t, int32_t right, uint8_t) {
  WriteVariable(s->var, right);
  return false;
}

bool WriteI16Target(const ExprStep* s, int32_t, int32_t right, uint8_t) {
  *static_cast<int16_t*>(s->var.at) = static_cast<int16_t>(right);
  return false;
}

bool WriteI32Target(const ExprStep* s, int32_t, int32_t right, uint8_t) {
  *static_cast<int32_t*>(s->var.at) = right;
  return false;
}

// The conclusion of a well-formed condition with a comparison in effect.
template <uint8_t kCmp>
bool Decide(const ExprStep*, int32_t left, int32_t right, uint8_t fixed) {
  if (fixed != ExprFixed::No) return fixed == ExprFixed::True;
  return Compare(kCmp, left, right);
}

template <size_t... kCmps>
constexpr std::array<ExprRunner, ExprCmp::Assign> DecideTable(std::index_sequence<kCmps...>) {
  return {&Decide<static_cast<uint8_t>(kCmps)>...};
}

constexpr auto kDeciders = DecideTable(std::make_index_sequence<ExprCmp::Assign>());

// Every other conclusion: a truncated, overlong or malformed expression.
bool Conclude(const ExprStep* s, int32_t left, int32_t right, uint8_t fixed) {
  if (s->tail & ExprTail::Truncated) return false;
  if (!(s->tail & ExprTail::Ended)) ReportScriptError(ScriptMessage::kExpressionTooLong);
  if (s->tail & ExprTail::Assignment) {
    if (!(s->tail & ExprTail::HasTarget)) {
      ReportScriptError(ScriptMessage::kBadExpression);
    } else {
      WriteVariable(s->var, right);
    }
    return false;
  }
  if (fixed != ExprFixed::No) return fixed == ExprFixed::True;
  if (s->cmp == ExprCmp::None) {
    ReportScriptError(ScriptMessage::kBadExpression);
    return false;
  }
  return Compare(s->cmp, left, right);
}

ExprRunner ConclusionOf(const ExprStep& s) {
  const uint8_t tail = s.tail;
  if ((tail & ExprTail::Truncated) || !(tail & ExprTail::Ended)) return &Conclude;
  if (tail & ExprTail::Assignment) {
    if (!(tail & ExprTail::HasTarget)) return &Conclude;
    if (s.var.kind == VariableKind::I16) return &WriteI16Target;
    if (s.var.kind == VariableKind::I32) return &WriteI32Target;
    return &WriteTarget;
  }
  if (s.cmp == ExprCmp::None || s.cmp == ExprCmp::Assign) return &Conclude;
  return kDeciders[s.cmp];
}

}  // namespace

int DecodeExpression(OperandReader& r, bool assignment, ExprStep* steps) {
  int count = 0;
  uint8_t op = Op::None;
  uint8_t cmp = ExprCmp::None;
  ExprStep conclusion;
  conclusion.tail = assignment ? ExprTail::Assignment : 0;
  auto value = [&](uint8_t source) -> ExprStep& {
    ExprStep& s = steps[count++];
    s = {};
    s.run = kValueRunners[cmp != ExprCmp::None ? 1 : 0][source][op];
    return s;
  };
  for (int n = 0; n < kMaxExpressionTokens && !r.truncated; ++n) {
    if (op == Op::None) op = Op::Add;
    const uint8_t t = r.Byte();
    if (r.truncated) break;
    if (t <= 234) {
      const int32_t index = t * 256 + r.Byte();
      if (r.truncated) break;
      const VariableRef v = ResolveVariable(index);
      if (assignment && !(conclusion.tail & ExprTail::HasTarget)) {
        conclusion.var = v;
        conclusion.tail |= ExprTail::HasTarget;
      } else {
        value(SourceOf(v)).var = v;
      }
    } else if (t <= 237) {
      const int32_t constant = t == 235 ? r.Byte() : t == 236 ? r.Short() : r.Long();
      if (!r.truncated) value(Source::Constant).constant = constant;
    } else if (t <= 244) {
      // + - * / and or %, in token order.
      op = static_cast<uint8_t>(Op::Add + (t - 238));
    } else if (t <= 250) {
      cmp = (t == 245 && assignment) ? uint8_t{ExprCmp::Assign}
                                     : static_cast<uint8_t>(ExprCmp::Eq + (t - 245));
    } else if (t <= 252) {
      ExprStep& s = steps[count++];
      s = {};
      s.run = t == 251 ? &RunLogicalAnd : &RunLogicalOr;
      s.cmp = cmp;
      cmp = ExprCmp::None;
      op = Op::None;
    } else if (t <= 254) {
      op = Op::None;
    } else {
      conclusion.tail |= ExprTail::Ended;
      break;
    }
  }
  if (r.truncated) conclusion.tail |= ExprTail::Truncated;
  conclusion.cmp = cmp;
  conclusion.run = ConclusionOf(conclusion);
  steps[count++] = conclusion;
  return count;
}

namespace {

// Runs the expression at the reader; in assignment mode writes the target and
// answers false.
bool Evaluate(OperandReader& r, bool assignment) {
  // One buffer: running steps never evaluates another expression.
  static std::array<ExprStep, kMaxExpressionSteps> steps;
  DecodeExpression(r, assignment, steps.data());
  return RunExpression(steps.data());
}

}  // namespace

}  // namespace interp

bool EvaluateCondition(OperandReader& reader) { return interp::Evaluate(reader, false); }

void ExecuteAssignment(OperandReader& reader) { interp::Evaluate(reader, true); }

}  // namespace orvo
