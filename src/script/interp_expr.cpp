// Expression evaluation. Token stream (one byte each unless stated):
//   0..234   variable: encoded index = this byte * 256 + the next byte
//   235      constant: u8        236  constant: s16      237  constant: s32
//   238..244 + - * / and or %    245..250  = <> > >= < <=
//   251      logical and         252  logical or
//   253, 254 brackets            255  end
// Evaluation runs strictly left to right with no precedence; brackets only
// cancel the pending operator. Values are 32-bit and wrap.

#include "engine/state/global.h"
#include "script/interp_internal.h"
#include "script/interpreter.h"
#include "script/script_error.h"
#include "script/variables.h"

namespace orvo {

namespace {

constexpr int kMaxTokens = 256;

enum class Op { None, Add, Sub, Mul, Div, And, Or, Rem };
enum class Cmp { None, Eq, Ne, Gt, Ge, Lt, Le, Assign };
enum class Fixed { None, True, False };

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int32_t Apply(Op op, int32_t a, int32_t b) {
  switch (op) {
    case Op::Sub:
      return Wrap(int64_t{a} - b);
    case Op::Mul:
      return Wrap(int64_t{a} * b);
    case Op::Div:
    case Op::Rem:
      // The result of a division by zero is 0. 64-bit arithmetic keeps
      // INT32_MIN / -1 from trapping; it wraps like the other operators.
      if (b == 0) {
        ReportScriptError(ScriptMessage::kDivisionByZero);
        return 0;
      }
      return Wrap(op == Op::Div ? int64_t{a} / b : int64_t{a} % b);
    case Op::And:
      return a & b;
    case Op::Or:
      return a | b;
    default:
      return Wrap(int64_t{a} + b);
  }
}

bool Compare(Cmp cmp, int32_t a, int32_t b) {
  switch (cmp) {
    case Cmp::Eq:
      return a == b;
    case Cmp::Ne:
      return a != b;
    case Cmp::Gt:
      return a > b;
    case Cmp::Ge:
      return a >= b;
    case Cmp::Lt:
      return a < b;
    case Cmp::Le:
      return a <= b;
    default:
      return false;
  }
}

// Runs the expression at the reader; in assignment mode writes the target and
// answers false.
bool Evaluate(OperandReader& r, bool assignment) {
  int32_t left = 0, right = 0;
  Op op = Op::None;
  Cmp cmp = Cmp::None;
  Fixed fixed = Fixed::None;
  int32_t target = -1;
  bool ended = false;
  for (int n = 0; n < kMaxTokens && !r.truncated; ++n) {
    if (op == Op::None) op = Op::Add;
    const uint8_t t = r.Byte();
    if (r.truncated) break;
    bool haveValue = false;
    int32_t value = 0;
    if (t <= 234) {
      const int32_t index = t * 256 + r.Byte();
      if (r.truncated) break;
      if (assignment && target < 0) {
        target = index;
      } else {
        value = ReadVariable(index);
        haveValue = true;
      }
    } else if (t == 235) {
      value = r.Byte();
      haveValue = true;
    } else if (t == 236) {
      value = r.Short();
      haveValue = true;
    } else if (t == 237) {
      value = r.Long();
      haveValue = true;
    } else if (t <= 244) {
      static constexpr Op kOps[] = {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::And, Op::Or, Op::Rem};
      op = kOps[t - 238];
    } else if (t <= 250) {
      static constexpr Cmp kCmps[] = {Cmp::Eq, Cmp::Ne, Cmp::Gt, Cmp::Ge, Cmp::Lt, Cmp::Le};
      cmp = (t == 245 && assignment) ? Cmp::Assign : kCmps[t - 245];
    } else if (t <= 252) {
      const bool holds = Compare(cmp, left, right);
      if (t == 251 && !holds) fixed = Fixed::False;
      // A false fixed by an and stays: A and B or C is false when A is.
      if (t == 252 && holds && fixed != Fixed::False) fixed = Fixed::True;
      left = right = 0;
      cmp = Cmp::None;
      op = Op::None;
    } else if (t <= 254) {
      op = Op::None;
    } else {
      ended = true;
      break;
    }
    if (haveValue && !r.truncated) {
      if (cmp != Cmp::None) {
        right = Apply(op, right, value);
      } else {
        left = Apply(op, left, value);
      }
    }
  }
  if (r.truncated) return false;
  if (!ended) ReportScriptError(ScriptMessage::kExpressionTooLong);
  if (assignment) {
    if (target < 0) {
      ReportScriptError(ScriptMessage::kBadExpression);
    } else {
      WriteVariable(target, right);
    }
    return false;
  }
  if (fixed == Fixed::True) return true;
  if (fixed == Fixed::False) return false;
  if (cmp == Cmp::None) {
    ReportScriptError(ScriptMessage::kBadExpression);
    return false;
  }
  return Compare(cmp, left, right);
}

}  // namespace

bool EvaluateCondition(OperandReader& reader) { return Evaluate(reader, false); }

void ExecuteAssignment(OperandReader& reader) { Evaluate(reader, true); }

}  // namespace orvo
