// Expression evaluation and the variable banks.
#include <limits>

#include "script/interpreter_asm.h"

namespace orvo::test {
namespace {

// Checks how token bytes turn into numbers, truth values and stored variables, without running a
// whole script. Evaluate copies an expression into slot 2, sets a bare reader on it and calls the
// evaluator; the tables of conditions and assignments both go through it. The later tests use the
// numbered variable space directly, where one index picks both the bank and the cell, and the bank
// decides what is stored. The error list is checked as a second output: good input has to leave it
// empty, and bad input has to fill it.
class ExpressionTest : public InterpreterTest {
 protected:
  // Evaluates the tokens (closing token appended) from slot 2.
  bool Evaluate(const Expr& e, bool assignment) {
    const Bytes bytes = e.End();
    ScriptSlot& s = ScriptSlots[2];
    std::copy(bytes.begin(), bytes.end(), s.code.begin());
    s.codeSize = static_cast<uint32_t>(bytes.size());
    OperandReader r;
    r.slot = &s;
    r.slotIndex = 2;
    if (assignment) {
      ExecuteAssignment(r);
      EXPECT_EQ(r.pc, bytes.size());
      return false;
    }
    const bool result = EvaluateCondition(r);
    EXPECT_EQ(r.pc, bytes.size()) << "the reader must end after the closing token";
    return result;
  }
  bool Condition(const Expr& e) { return Evaluate(e, false); }
  void Assign(const Expr& e) { Evaluate(e, true); }
};

struct ConditionCase {
  const char* name;
  Expr expr;
  bool expected;
  // When set, the evaluation must leave an error behind; when not, it must leave none.
  bool reports = false;
};

// V1 = 0, V2 = 2, V3 = 3 in every case.
std::vector<ConditionCase> ConditionCases() {
  using namespace T;
  // The smallest value is where 32-bit results wrap: 2147483647 + 1 gives it, and so does dividing
  // it by -1.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // Values are folded in order, so 2 + 3 * 4 is 5 * 4 = 20. The multiply is still pending after
  // the comparison and would make the right side 0 * 20 = 0, which is why many cases put an
  // opening bracket before the expected number. In ConnectiveRestartsAtZero both sides after the
  // and are 0 * 7 = 0, so they match although no 7 is ever reached.
  return {
      {"NoPrecedence", Expr().Num(2).Tok(Add).Num(3).Tok(Mul).Num(4).Tok(Eq).Tok(Open).Num(20),
       true},
      {"BracketsOnlyCancelTheOperator",
       Expr().Num(2).Tok(Mul).Tok(Open).Num(3).Tok(Add).Num(4).Tok(Close).Tok(Eq).Num(9), true},
      {"BracketAfterValueAdds",
       Expr().Tok(Open).Num(2).Tok(Add).Num(3).Tok(Close).Tok(Mul).Num(4).Tok(Eq).Tok(Open).Num(20),
       true},
      // The pending operator stays after the comparison: the right side is
      // 0 * 4. A bracket after the comparison cancels it.
      {"OperatorCarriesAcrossComparison", Expr().Var(V(2)).Tok(Mul).Num(2).Tok(Eq).Num(4), false},
      {"SubtractionCarriesToTheRight",  // 3 - 5 against 0 - 2
       Expr().Var(V(3)).Tok(Sub).Num(5).Tok(Eq).Num(2), true},
      {"BracketResetsTheRightSide",
       Expr().Var(V(2)).Tok(Mul).Num(2).Tok(Eq).Tok(Open).Num(4).Tok(Close), true},
      {"RightSideUsesItsOwnSum", Expr().Var(V(3)).Tok(Eq).Num(1).Tok(Add).Num(2), true},
      {"AndOrFixedFalse",  // V1=1 & V2=2 | V3=3 with V1 = 0
       Expr()
           .Var(V(1))
           .Tok(Eq)
           .Num(1)
           .Tok(And)
           .Var(V(2))
           .Tok(Eq)
           .Num(2)
           .Tok(Or)
           .Var(V(3))
           .Tok(Eq)
           .Num(3),
       false},
      {"AndFalseThenOrTrue",  // a false fixed by the and is not overturned
       Expr().Num(1).Tok(Eq).Num(2).Tok(And).Num(2).Tok(Eq).Num(2).Tok(Or).Num(3).Tok(Eq).Num(3),
       false},
      {"OrFixesTrue", Expr().Var(V(2)).Tok(Eq).Num(2).Tok(Or).Var(V(3)).Tok(Eq).Num(9), true},
      {"LaterAndTurnsFixedTrueFalse",
       Expr().Num(1).Tok(Eq).Num(1).Tok(Or).Num(1).Tok(Eq).Num(2).Tok(And).Num(1).Tok(Eq).Num(1),
       false},
      {"AndBothTrue", Expr().Var(V(2)).Tok(Eq).Num(2).Tok(And).Var(V(3)).Tok(Eq).Num(3), true},
      {"ConnectiveRestartsAtZero",
       Expr().Num(5).Tok(Eq).Num(5).Tok(And).Tok(Mul).Num(7).Tok(Eq).Num(7), true},
      {"NotEqual", Expr().Var(V(2)).Tok(Ne).Num(3), true},
      {"Greater", Expr().Var(V(3)).Tok(Gt).Var(V(2)), true},
      {"GreaterEqual", Expr().Var(V(3)).Tok(Ge).Num(3), true},
      {"Less", Expr().Var(V(3)).Tok(Lt).Num(3), false},
      {"LessEqual", Expr().Var(V(3)).Tok(Le).Num(3), true},
      {"Subtract", Expr().Num(2).Tok(Sub).Num(5).Tok(Eq).Tok(Open).Num(-3), true},
      {"NegativeConstant", Expr().Num(-300).Tok(Add).Num(100000).Tok(Eq).Tok(Open).Num(99700),
       true},
      {"BitwiseAnd", Expr().Num(6).Tok(BitAnd).Num(3).Tok(Eq).Tok(Open).Num(2), true},
      {"BitwiseOr", Expr().Num(6).Tok(BitOr).Num(3).Tok(Eq).Tok(Open).Num(7), true},
      {"Remainder", Expr().Num(17).Tok(Rem).Num(5).Tok(Eq).Tok(Open).Num(2), true},
      {"DivisionTruncates", Expr().Num(-7).Tok(Div).Num(2).Tok(Eq).Tok(Open).Num(-3), true},
      {"AdditionWraps", Expr().Num(2147483647).Tok(Add).Num(1).Tok(Eq).Tok(Open).Num(kMin), true},
      {"MinOverMinusOneWraps", Expr().Num(kMin).Tok(Div).Num(-1).Tok(Eq).Tok(Open).Num(kMin), true},
      {"MinRemainderMinusOne", Expr().Num(kMin).Tok(Rem).Num(-1).Tok(Eq).Tok(Open).Num(0), true},
      {"DivisionByZeroIsZero", Expr().Num(10).Tok(Div).Num(0).Tok(Eq).Num(0), true, true},
      {"RemainderByZeroIsZero", Expr().Num(10).Tok(Rem).Var(V(1)).Tok(Eq).Num(0), true, true},
      {"NoComparison", Expr().Num(1), false, true},
      {"Q1IsAlwaysZero", Expr().Var(Q(1)).Tok(Eq).Num(0), true},
      {"Q0ReadsZero", Expr().Var(Q(0)).Tok(Eq).Num(0), true, true},
      {"Q1899IsInRange", Expr().Var(Q(1899)).Tok(Lt).Num(1899), true},
      {"Q1900IsOutOfRange", Expr().Var(Q(1900)).Tok(Eq).Num(0), true, true},
  };
}

class ConditionTable : public ExpressionTest,
                       public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(ConditionTable, EvaluatesStrictlyLeftToRight) {
  WriteVariable(V(2), 2);
  WriteVariable(V(3), 3);
  EXPECT_EQ(Condition(GetParam().expr), GetParam().expected);
  EXPECT_EQ(!ScriptErrors().empty(), GetParam().reports);
}

INSTANTIATE_TEST_SUITE_P(Expressions, ConditionTable, ::testing::ValuesIn(ConditionCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ExpressionTest, DivisionByZeroIsReported) {
  // The bracket cancels the pending division. Without it the right side would be 0 / 0, a second
  // division by zero, and the count of exactly one error below would not hold.
  Condition(Expr().Num(1).Tok(T::Div).Num(0).Tok(T::Eq).Tok(T::Open).Num(0));
  ASSERT_EQ(ScriptErrors().size(), 1u);
  EXPECT_TRUE(Reported(ScriptMessage::kDivisionByZero));
}

TEST_F(ExpressionTest, RandomRangeStaysBelowN) {
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(
        Condition(Expr().Var(Q(3)).Tok(T::Lt).Num(3).Tok(T::And).Var(Q(3)).Tok(T::Ge).Num(0)));
  }
  EXPECT_TRUE(ScriptErrors().empty());
}

struct AssignCase {
  const char* name;
  int32_t target;
  Expr value;  // tokens after the `=`
  int32_t expected;
};

std::vector<AssignCase> AssignCases() {
  // Expected values are what the bank keeps: 70000 - 65536 = 4464 and 65537 - 65536 = 1 in the
  // 16-bit banks, 1 for any non-zero value in F, and 0 in B, which drops the write without an
  // error. The last case folds 2 + 3 * 4 to 20.
  return {
      {"VKeepsLow16Bits", VariableBase::V + 1, Expr().Num(70000), 4464},
      {"VNegative", VariableBase::V + 9999, Expr().Num(-5), -5},
      {"LKeepsLow16Bits", VariableBase::L + 999, Expr().Num(65537), 1},
      {"BIgnoresWrites", VariableBase::B + 3, Expr().Num(7), 0},
      {"FSetsOnNonZero", VariableBase::F + 9999, Expr().Num(42), 1},
      {"D32Bits", VariableBase::D + 999, Expr().Num(-100000), -100000},
      {"R32Bits", VariableBase::R + 0, Expr().Num(123456), 123456},
      {"SIsSystemFlags", VariableBase::S + 999, Expr().Num(77), 77},
      {"G", VariableBase::G + 99, Expr().Num(5), 5},
      {"RightSideLeftToRight", VariableBase::V + 4,
       Expr().Num(2).Tok(T::Add).Num(3).Tok(T::Mul).Num(4), 20},
  };
}

class AssignTable : public ExpressionTest, public ::testing::WithParamInterface<AssignCase> {};

TEST_P(AssignTable, StoresInTheBanksElementType) {
  Expr e;
  e.Var(GetParam().target).Tok(T::Eq);
  // The value holds bare tokens without a closing one, so they can be joined to the target here;
  // Evaluate appends the closing token once for the whole expression.
  e.bytes.insert(e.bytes.end(), GetParam().value.bytes.begin(), GetParam().value.bytes.end());
  Assign(e);
  EXPECT_EQ(ReadVariable(GetParam().target), GetParam().expected);
  EXPECT_TRUE(ScriptErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Expressions, AssignTable, ::testing::ValuesIn(AssignCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ExpressionTest, AssignmentReadsTheTargetOnTheRight) {
  WriteVariable(V(1), 41);
  // V1 is both target and operand: the right side sums 0 + 41 + 1 before the store replaces the
  // 41.
  Assign(Expr().Var(V(1)).Tok(T::Eq).Var(V(1)).Tok(T::Add).Num(1));
  EXPECT_EQ(Var(V(1)), 42);
}

TEST_F(ExpressionTest, ZeroLeavesAnEBitSet) {
  Assign(Expr().Var(E(5)).Tok(T::Eq).Num(1));
  // Assigning zero does not clear an E bit that is already set, unlike an F flag, which the second
  // half of the test sets and clears the same way.
  Assign(Expr().Var(E(5)).Tok(T::Eq).Num(0));
  EXPECT_EQ(Var(E(5)), 1);
  Assign(Expr().Var(VariableBase::F + 5).Tok(T::Eq).Num(1));
  Assign(Expr().Var(VariableBase::F + 5).Tok(T::Eq).Num(0));
  EXPECT_EQ(Var(VariableBase::F + 5), 0);
}

TEST_F(ExpressionTest, AssignmentWithoutTargetIsReported) {
  Assign(Expr().Num(3).Tok(T::Eq).Num(4));
  EXPECT_TRUE(Reported(ScriptMessage::kBadExpression));
}

TEST_F(ExpressionTest, OverlongExpressionStopsAfter256Tokens) {
  Expr e;
  for (int i = 0; i < 300; ++i) e.Tok(T::Open);
  // Evaluate cannot be used here, since it expects the reader to end behind the closing token, and
  // this expression is given up long before that.
  const Bytes bytes = e.End();
  ScriptSlot& s = ScriptSlots[2];
  std::copy(bytes.begin(), bytes.end(), s.code.begin());
  s.codeSize = static_cast<uint32_t>(bytes.size());
  OperandReader r;
  r.slot = &s;
  r.slotIndex = 2;
  EXPECT_FALSE(EvaluateCondition(r));
  // Each bracket is one byte, so 256 tokens read leave the reader at byte 256 of 301.
  EXPECT_EQ(r.pc, 256u);
  EXPECT_TRUE(Reported(ScriptMessage::kExpressionTooLong));
}

// Variable reader and writer at the edges of every bank.
struct RangeCase {
  int32_t index;
  bool readable;
  bool writable;
};

class VariableRange : public InterpreterTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(VariableRange, OutOfRangeReportsAndChangesNothing) {
  const RangeCase c = GetParam();
  WriteVariable(c.index, 1);
  EXPECT_EQ(ScriptErrors().empty(), c.writable) << "write " << c.index;
  // The write may have left an error, and the read has to be judged by its own.
  ClearScriptErrors();
  const int32_t value = ReadVariable(c.index);
  EXPECT_EQ(ScriptErrors().empty(), c.readable) << "read " << c.index;
  if (!c.readable) {
    EXPECT_EQ(value, 0);
  }
  // A write to B is accepted without an error yet stores nothing, so B counts as writable above
  // but must add no non-zero variable below.
  const bool isB = c.index >= VariableBase::B && c.index < VariableBase::F;
  int nonZero = 0;
  ForEachNonZeroVariable([&](const std::string&, int64_t) { ++nonZero; });
  // Counting over all banks also catches a write that reached a second cell, or a refused one that
  // still stored something.
  EXPECT_EQ(nonZero, c.writable && !isB ? 1 : 0);
}

// The indices sit on the bank edges. 55100 can be neither read nor written, 55101 to 56999 can be
// read but not written, and from 57000 on neither works.
INSTANTIATE_TEST_SUITE_P(
    Banks, VariableRange,
    ::testing::Values(RangeCase{0, true, true}, RangeCase{9999, true, true},
                      RangeCase{10000, true, true}, RangeCase{39999, true, true},
                      RangeCase{40000, true, true}, RangeCase{50999, true, true},
                      RangeCase{51000, true, true}, RangeCase{53999, true, true},
                      RangeCase{54999, true, true}, RangeCase{55099, true, true},
                      RangeCase{55100, false, false}, RangeCase{55101, true, false},
                      RangeCase{56999, true, false}, RangeCase{57000, false, false},
                      RangeCase{65535, false, false}),
    [](const auto& p) { return "Index" + std::to_string(p.param.index); });

TEST_F(InterpreterTest, OperandReaderTakesDigitsAsNumbers) {
  // As an operand, Q(n) stands for the number n itself and not for a random draw: Q(3) gives 3,
  // and 9999 is the largest. Q(10000) gives 0 with an error, while kNoVariable gives -1 without
  // one.
  EXPECT_EQ(ReadOperand(kNoVariable), -1);
  EXPECT_EQ(ReadOperand(Q(0)), 0);
  EXPECT_EQ(ReadOperand(Q(3)), 3);
  EXPECT_EQ(ReadOperand(Q(9999)), 9999);
  WriteVariable(V(7), 12);
  EXPECT_EQ(ReadOperand(V(7)), 12);
  EXPECT_TRUE(ScriptErrors().empty());
  EXPECT_EQ(ReadOperand(Q(10000)), 0);
  EXPECT_TRUE(Reported(ScriptMessage::kVariableRange));
}

TEST_F(InterpreterTest, NonZeroVariablesAreListedByBankKey) {
  WriteVariable(V(12), -3);
  // Written directly because WriteVariable drops writes to the B bank.
  Variables.b[20001] = 9;
  WriteVariable(VariableBase::F + 3, 1);
  WriteVariable(E(999), 1);
  WriteVariable(VariableBase::D + 1, 70000);
  WriteVariable(VariableBase::R + 1, 2);
  WriteVariable(VariableBase::S + 30, 5);
  WriteVariable(VariableBase::L + 2, 6);
  WriteVariable(VariableBase::G + 57, 1);
  std::vector<std::pair<std::string, int64_t>> seen;
  ForEachNonZeroVariable([&](const std::string& k, int64_t v) { seen.emplace_back(k, v); });
  // The vectors are compared in order, so this also fixes the order in which the banks are listed,
  // from V to G.
  const std::vector<std::pair<std::string, int64_t>> expected = {
      {"V12", -3}, {"B20001", 9}, {"F3", 1}, {"E999", 1}, {"D1", 70000},
      {"R1", 2},   {"S30", 5},    {"L2", 6}, {"G57", 1}};
  EXPECT_EQ(seen, expected);
  ResetVariables();
  seen.clear();
  ForEachNonZeroVariable([&](const std::string& k, int64_t v) { seen.emplace_back(k, v); });
  EXPECT_TRUE(seen.empty());
}

TEST_F(InterpreterTest, NewGameKeepsGlobalVariables) {
  // One B cell on each side of the border: below 20000 they are cleared, from 20000 on they stay.
  // E and G also stay, while V and the system flags behind S are cleared.
  Variables.b[19999] = 1;
  Variables.b[20000] = 2;
  WriteVariable(E(1), 1);
  WriteVariable(VariableBase::G + 1, 3);
  WriteVariable(V(1), 4);
  WriteVariable(VariableBase::S + 1, 5);
  ClearSaveSlotVariables();
  EXPECT_EQ(Variables.b[19999], 0);
  EXPECT_EQ(Variables.b[20000], 2);
  EXPECT_EQ(Var(E(1)), 1);
  EXPECT_EQ(Var(VariableBase::G + 1), 3);
  EXPECT_EQ(Var(V(1)), 0);
  EXPECT_EQ(SystemFlags[1], 0);
}

}  // namespace
}  // namespace orvo::test
