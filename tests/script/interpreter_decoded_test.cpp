// Decoded instructions: a slot's kept assignments, conditions and blocks
// must run exactly as their bytes do, whatever the bytes are, and follow the
// slot's code when it changes.
#include <random>
#include <sstream>

#include "script/interpreter_asm.h"
#include "state/save/save_state.h"

namespace orvo::test {
namespace {

// Runs assembled scripts twice from one starting state, once reading bytes on every step and once
// with decoding allowed, and compares a text snapshot of the engine after every step. Both runs go
// through the same global slot, variables, flags and error log, so Run resets and presets them
// each time. The hand-written forms sit in a loop so that an instruction kept on one pass is used
// again on the next, and random scripts from a fixed seed add odd tokens, lengths and targets. Two
// last tests swap the code being run and expect the new values.
Expr Set(int32_t var, int32_t value) { return Expr().Var(var).Tok(T::Eq).Num(value); }

// Everything a step can change that the tests can see, as text.
std::string Observe(int result) {
  const ScriptSlot& s = ScriptSlots[0];
  std::ostringstream out;
  out << "result " << result << " pc " << s.pc << " line " << s.currentLine << " skip "
      << Interpreter.skipNext << " depth " << Interpreter.blockDepth << " mode "
      << GameState.gameMode << " restored " << SaveState.justRestored << " V";
  for (int i = 0; i < 6; ++i) out << ' ' << Variables.v[i];
  out << " D " << Variables.d[0] << ' ' << Variables.d[1] << " F " << int{Variables.f[0]} << " E "
      << int{Variables.e[0]} << " S";
  for (int i : {10, 12, 800, 801, 802}) out << ' ' << SystemFlags[i];
  out << " errors " << ScriptErrors().size();
  if (!ScriptErrors().empty()) out << ' ' << ScriptErrors().back();
  return out.str();
}

class DecodedRun : public InterpreterTest {
 protected:
  // The observations of up to `steps` steps of the assembled script; with
  // `byteReader` the slot's code is left unmarked, so that nothing is
  // decoded and kept.
  std::vector<std::string> Run(const Assembler& a, int steps, bool byteReader) {
    // Called again by hand because one test makes two runs, and the second must not start with the
    // variables, errors or slot left by the first.
    SetUp();
    Variables.v[1] = 3;
    Variables.v[2] = -7;
    Variables.d[0] = INT32_MIN;
    Start(a);
    // Has to come after Start, which fills the slot, or the mark would be cleared for code that is
    // then replaced.
    if (byteReader) ScriptSlots[0].codeVersion = 0;
    std::vector<std::string> seen;
    // The mode is checked before a step and the snapshot taken after it, so the step that stops
    // the script still gets an entry; `steps` bounds scripts that never end.
    for (int i = 0; i < steps && GameState.gameMode == GameMode::Script; ++i) {
      seen.push_back(Observe(ExecuteInstruction()));
    }
    return seen;
  }

  void ExpectSameRuns(const Assembler& a, int steps) {
    const std::vector<std::string> bytes = Run(a, steps, true);
    const std::vector<std::string> kept = Run(a, steps, false);
    ASSERT_EQ(kept.size(), bytes.size());
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], bytes[i]) << "step " << i;
  }
};

// Scripts with a form the decoding treats apart, each run in a loop so that
// the kept instructions run again.
struct FormCase {
  const char* name;
  void (*body)(Assembler&);
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class DecodedForms : public DecodedRun, public ::testing::WithParamInterface<FormCase> {};

TEST_P(DecodedForms, RunAsTheirBytesDo) {
  Assembler a;
  // V0 starts at zero and is raised at the top of the block, so the body sees 1, 2 and 3, and a
  // form that tests V0 = 2 finds it false, true, then false.
  const uint32_t loop = a.Loop(Expr().Var(V(0)).Tok(T::Lt).Num(3));
  const uint32_t open = a.Open(2);
  a.Assign(Expr().Var(V(0)).Tok(T::Eq).Var(V(0)).Tok(T::Add).Num(1));
  GetParam().body(a);
  a.Close(open, 2, loop);
  a.Stop();
  ExpectSameRuns(a, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Decoded, DecodedForms,
    ::testing::Values(
        FormCase{"DivisionByZero",
                 [](Assembler& a) {
                   a.Assign(Expr().Var(V(3)).Tok(T::Eq).Var(V(1)).Tok(T::Div).Var(V(4)));
                   a.Assign(Expr().Var(V(3)).Tok(T::Eq).Var(V(1)).Tok(T::Rem).Num(0));
                 }},
        FormCase{"DivisionOfTheSmallestByMinusOne",
                 [](Assembler& a) {
                   // INT32_MIN / -1 does not fit in 32 bits and is undefined for C++ integers, so
                   // it cannot be left to the plain operator. The quotient goes to D1 because a V
                   // variable keeps only 16 bits.
                   a.Assign(Expr()
                                .Var(VariableBase::D + 1)
                                .Tok(T::Eq)
                                .Var(VariableBase::D)
                                .Tok(T::Div)
                                .Num(-1));
                   a.Assign(Expr().Var(V(3)).Tok(T::Eq).Var(VariableBase::D).Tok(T::Rem).Num(-1));
                 }},
        FormCase{"EveryBank",
                 [](Assembler& a) {
                   // What is stored differs from what is assigned: F takes 5 as 1, L takes 70000
                   // as 70000 - 65536 = 4464, and the write to B is dropped without an error.
                   a.Assign(Set(VariableBase::F + 3, 5));
                   a.Assign(Set(VariableBase::E + 2, 1));
                   a.Assign(Set(VariableBase::B + 4, 9));
                   a.Assign(Set(VariableBase::L + 1, 70000));
                   a.Assign(Set(VariableBase::G + 2, -4));
                   a.Assign(Set(VariableBase::S + 40, 6));
                   // None of these cells is printed by Observe, so their sum is moved into V5,
                   // which is.
                   a.Assign(Expr()
                                .Var(V(5))
                                .Tok(T::Eq)
                                .Var(VariableBase::F + 3)
                                .Tok(T::Add)
                                .Var(VariableBase::E + 2)
                                .Tok(T::Add)
                                .Var(VariableBase::B + 4)
                                .Tok(T::Add)
                                .Var(VariableBase::L + 1)
                                .Tok(T::Add)
                                .Var(VariableBase::G + 2)
                                .Tok(T::Add)
                                .Var(VariableBase::S + 40));
                 }},
        FormCase{"RandomAndOutOfRange",
                 [](Assembler& a) {
                   // Q(0) reads as zero with an error, so the product is zero whatever Q(7) draws
                   // and the two runs can be compared.
                   a.Assign(Expr().Var(V(3)).Tok(T::Eq).Var(Q(7)).Tok(T::Mul).Var(Q(0)));
                   a.Assign(Expr().Var(57000).Tok(T::Eq).Num(1));
                   a.Assign(Expr().Var(Q(3)).Tok(T::Eq).Num(1));
                 }},
        FormCase{"LogicalOperators",
                 [](Assembler& a) {
                   // On pass 1 the test V0 > 1 is false, the and fixes that, and the true V2 <= -7
                   // after the or cannot overturn it, so V4 becomes 2. On passes 2 and 3 the
                   // condition is true and V4 becomes 1.
                   a.If(Expr()
                            .Var(V(0))
                            .Tok(T::Gt)
                            .Num(1)
                            .Tok(T::And)
                            .Var(V(1))
                            .Tok(T::Ne)
                            .Num(0)
                            .Tok(T::Or)
                            .Var(V(2))
                            .Tok(T::Le)
                            .Num(-7));
                   a.Assign(Set(V(4), 1));
                   a.Else();
                   a.Assign(Set(V(4), 2));
                 }},
        FormCase{"BracketsAndPendingOperators",
                 [](Assembler& a) {
                   // No operator stands between 2 and 5, while a multiply waits before the = and a
                   // minus before the closing bracket. Both runs have to carry or cancel these at
                   // the same token.
                   a.Assign(Expr()
                                .Var(V(3))
                                .Tok(T::Mul)
                                .Tok(T::Eq)
                                .Tok(T::Open)
                                .Num(2)
                                .Num(5)
                                .Tok(T::Sub)
                                .Tok(T::Close)
                                .Var(V(1)));
                 }},
        FormCase{"ConditionWithoutComparison",
                 [](Assembler& a) {
                   a.If(Expr().Var(V(1)).Tok(T::Add).Num(1));
                   a.Assign(Set(V(4), 1));
                   a.If(Expr().Var(V(1)).Tok(T::Eq).Num(3).Tok(T::Or).Num(1));
                   a.Assign(Set(V(5), 1));
                 }},
        FormCase{"AssignmentWithoutTarget",
                 [](Assembler& a) { a.Assign(Expr().Num(4).Tok(T::Eq).Num(5)); }},
        FormCase{"OperandsLeftAfterTheEnd",
                 [](Assembler& a) {
                   Bytes e = Set(V(3), 1).End();
                   e.push_back(7);
                   a.Ins(Opcode::Assign, e);
                   a.Ins(Opcode::Else, {1});
                 }},
        FormCase{"OverlongExpression",
                 [](Assembler& a) {
                   Expr e = Expr().Var(V(3)).Tok(T::Eq);
                   // With the variable and the = this makes 302 tokens, more than the 256 an
                   // expression may take, so evaluation ends in the middle of the operands.
                   for (int i = 0; i < 300; ++i) e.Tok(T::Open);
                   a.Assign(e);
                 }},
        FormCase{"SkippedBlocks",
                 [](Assembler& a) {
                   a.If(Expr().Var(V(0)).Tok(T::Eq).Num(2));
                   const uint32_t open = a.Open(1);
                   a.Assign(Set(V(4), 9));
                   a.Close(open, 1);
                   a.Else();
                   const uint32_t other = a.Open(1);
                   a.Assign(Set(V(5), 9));
                   a.Close(other, 1);
                 }},
        FormCase{"SkippedBlockWithABadTarget",
                 [](Assembler& a) {
                   a.If(Expr().Var(V(0)).Tok(T::Eq).Num(2));
                   const uint32_t open = a.Open(1);
                   a.Close(open, 1);
                   // The target now points one byte into the open itself. It matters when the
                   // block is skipped, which happens already on pass 1.
                   a.Patch16(open + 5, open + 1);
                 }},
        FormCase{"CloseOutsideAnyBlock",
                 [](Assembler& a) {
                   a.If(Expr().Var(V(0)).Tok(T::Eq).Num(2));
                   a.Ins(Opcode::BlockClose, {1, 0, 0});
                   a.Ins(Opcode::BlockClose, {1, 0, 0});
                 }},
        FormCase{"LoopCloseWithABadTarget",
                 [](Assembler& a) {
                   a.If(Expr().Var(V(0)).Tok(T::Eq).Num(2));
                   const uint32_t open = a.Open(2);
                   const uint32_t close = a.Close(open, 2, 0);
                   // Pass 1 skips this block, so the jump is taken on pass 2. Offset 3 lies inside
                   // the first instruction, whose head is four bytes long.
                   a.Patch16(close + 5, 3);
                 }}),
    [](const auto& p) { return std::string(p.param.name); });

// Random scripts of assignments, conditions and blocks, with random tokens,
// targets and lengths: the kept instructions must agree with the bytes on
// every step.
class RandomScripts : public DecodedRun {
 protected:
  // A fixed seed repeats the same scripts on each run of a build, so a reported script number can
  // be found again.
  std::mt19937 random{20240611};

  int Pick(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

  Bytes RandomExpression() {
    static const int32_t kVariables[] = {V(0),
                                         V(1),
                                         V(2),
                                         V(3),
                                         VariableBase::D,
                                         VariableBase::D + 1,
                                         VariableBase::F + 1,
                                         VariableBase::E,
                                         VariableBase::B + 2,
                                         VariableBase::L,
                                         VariableBase::G,
                                         VariableBase::S + 12,
                                         Q(5),
                                         Q(0),
                                         57000};
    static const int64_t kConstants[] = {0, 1, 2, 7, -1, 255, -300, 100000, INT32_MIN};
    Expr e;
    const int tokens = 1 + Pick(10);
    for (int i = 0; i < tokens; ++i) {
      const int kind = Pick(10);
      // Of ten draws, four give a variable, three a constant and three an operator, with no regard
      // for grammar, so malformed expressions come up too.
      if (kind < 4) {
        e.Var(kVariables[Pick(static_cast<int>(std::size(kVariables)))]);
      } else if (kind < 7) {
        e.Num(kConstants[Pick(static_cast<int>(std::size(kConstants)))]);
      } else {
        e.Tok(static_cast<uint8_t>(T::Add + Pick(T::Close - T::Add + 1)));
      }
    }
    Bytes b = Pick(12) == 0 ? e.bytes : e.End();
    if (Pick(15) == 0) b.push_back(static_cast<uint8_t>(random()));
    return b;
  }

  void RandomBody(Assembler& a, int depth) {
    const int count = 1 + Pick(5);
    for (int i = 0; i < count; ++i) {
      // Draws 5 to 7 open a nested block. At depth 3 the draw stops at 4, which leaves blocks out
      // and ends the recursion.
      const int kind = Pick(depth < 3 ? 8 : 5);
      if (kind < 3) {
        a.Ins(Opcode::Assign, RandomExpression());
      } else if (kind == 3) {
        a.Ins(Pick(2) ? Opcode::If : Opcode::Loop, RandomExpression());
      } else if (kind == 4) {
        a.Else();
      } else {
        const uint32_t head = a.Ins(Pick(2) ? Opcode::If : Opcode::Loop, RandomExpression());
        const uint8_t blockKind = static_cast<uint8_t>(Pick(3));
        const uint32_t open = a.Open(blockKind);
        RandomBody(a, depth + 1);
        const uint32_t close = a.Close(open, blockKind, head);
        // Drawn once the close is written and up to seven bytes past it, so a target may hit an
        // instruction, the middle of one or a place beyond the code so far.
        if (Pick(8) == 0) a.Patch16(open + 5, static_cast<uint32_t>(Pick(a.Here() + 8)));
        if (Pick(8) == 0) a.Patch16(close + 5, static_cast<uint32_t>(Pick(a.Here() + 8)));
      }
    }
  }
};

TEST_F(RandomScripts, KeptInstructionsAgreeWithTheBytes) {
  for (int script = 0; script < 300; ++script) {
    Assembler a;
    a.Assign(Set(V(0), 0));
    RandomBody(a, 0);
    a.Stop();
    ExpectSameRuns(a, 400);
    // The ASSERT in ExpectSameRuns leaves only that function, so this loop has to look for the
    // failure itself and stop at the first bad script.
    if (HasFatalFailure()) {
      ADD_FAILURE() << "script " << script;
      return;
    }
  }
}

TEST_F(InterpreterTest, KeptInstructionsFollowANewLoadIntoTheSlot) {
  Assembler first;
  first.Assign(Set(V(1), 1));
  first.Stop();
  Start(first);
  RunUntilStop();
  ASSERT_EQ(Var(V(1)), 1);

  // The same layout with other values, unpacked over the slot as a load does.
  Assembler second;
  second.Assign(Set(V(1), 2));
  second.Stop();
  std::string error;
  ASSERT_TRUE(UnpackImage(second.Image(), ScriptSlots[0], &error)) << error;
  // Running from 0 again reads the same offsets as before, where an instruction kept from the
  // first script would store 1 instead of 2.
  ScriptSlots[0].pc = 0;
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 2);
}

TEST_F(InterpreterTest, KeptInstructionsFollowAJumpToAnotherScript) {
  Assembler other;
  other.Assign(Set(V(2), 5));
  other.Stop();
  Add("OTHER", other);
  Assembler main;
  // Both scripts begin with an assignment to V2 at offset 0, so a stale instruction after the jump
  // would store 1 again instead of 5.
  main.Assign(Set(V(2), 1));
  main.Jmp("OTHER");
  Start(main);
  EXPECT_EQ(ExecuteInstruction(), 0);
  ASSERT_EQ(Var(V(2)), 1);
  RunUntilStop();
  EXPECT_EQ(Var(V(2)), 5);
}

}  // namespace
}  // namespace orvo::test
