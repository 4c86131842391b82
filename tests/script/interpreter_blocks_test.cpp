// Condition and loop blocks, branch blocks and labels, from hand-assembled
// images in slot 0.
#include "script/interpreter_asm.h"

namespace orvo::test {
namespace {

// Hand-assembles small scripts that exercise conditions, loops, branch blocks, labels and line
// seeking, and runs them from slot 0. Scripts record their path in the V variables: a value still
// at 0 means the assignment was passed over. The tests compare those values with the block depth,
// the branch list and the collected reports. Inputs are written with WriteVariable before Start,
// and the script then runs to the first instruction that answers 1. Offsets returned by the
// Assembler are patched into block and branch heads once the code they point to has been emitted.
Expr Is(int32_t var, int32_t value) { return Expr().Var(var).Tok(T::Eq).Num(value); }
Expr Set(int32_t var, int32_t value) { return Expr().Var(var).Tok(T::Eq).Num(value); }
Expr Increment(int32_t var) { return Expr().Var(var).Tok(T::Eq).Var(var).Tok(T::Add).Num(1); }

struct IfElseCase {
  int32_t v1;
  int32_t expectedV2;
};

class IfElse : public InterpreterTest, public ::testing::WithParamInterface<IfElseCase> {};

TEST_P(IfElse, RunsOneOfTheTwoBlocks) {
  Assembler a;
  a.If(Is(V(1), 1));
  // Open leaves its target at zero; the matching Close fills in the offset just behind the closing
  // brace, which is where a skipped block continues.
  const uint32_t then = a.Open(1);
  a.Assign(Set(V(2), 1));
  a.Close(then, 1);
  // ELSE has to pass over the block after it when the first one ran: with V1 = 1, V2 must stay 1
  // and not become 2.
  a.Else();
  const uint32_t otherwise = a.Open(1);
  a.Assign(Set(V(2), 2));
  a.Close(otherwise, 1);
  a.Stop();
  // Starting a script keeps the variables, so an input may be written before Start.
  WriteVariable(V(1), GetParam().v1);
  Start(a);
  RunUntilStop();
  EXPECT_EQ(Var(V(2)), GetParam().expectedV2);
  EXPECT_EQ(Interpreter.blockDepth, 0);
  EXPECT_EQ(SystemFlags[S::blockDepth], 0);
  EXPECT_TRUE(ScriptErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Blocks, IfElse, ::testing::Values(IfElseCase{1, 1}, IfElseCase{0, 2}));

TEST_F(InterpreterTest, FalseConditionSkipsExactlyTheNextInstruction) {
  Assembler a;
  a.If(Is(V(1), 1));
  // V1 is 0 after SetUp, so the condition is false and this one instruction is skipped. V3 = 6
  // shows that the skip ends here.
  a.Assign(Set(V(2), 5));
  a.Assign(Set(V(3), 6));
  a.Stop();
  Start(a);
  RunUntilStop();
  EXPECT_EQ(Var(V(2)), 0);
  EXPECT_EQ(Var(V(3)), 6);
}

TEST_F(InterpreterTest, SkippedBlockJumpsOverNestedBlocks) {
  Assembler a;
  a.If(Is(V(1), 1));
  const uint32_t outer = a.Open(1);
  // This condition is true, since V0 is 0. If the outer skip stopped at the first closing brace or
  // entered the block, the assignments or the final depth would show it.
  a.If(Is(V(0), 0));
  const uint32_t inner = a.Open(1);
  a.Assign(Set(V(2), 1));
  a.Close(inner, 1);
  a.Close(outer, 1);
  a.Assign(Set(V(3), 1));
  a.Stop();
  Start(a);
  RunUntilStop();
  EXPECT_EQ(Var(V(2)), 0);
  EXPECT_EQ(Var(V(3)), 1);
  EXPECT_EQ(Interpreter.blockDepth, 0);
}

TEST_F(InterpreterTest, LoopEvaluatesItsConditionBeforeEveryPass) {
  Assembler a;
  // V1 counts 0, 1, 2, 3, 4, 5: five passes and six tests, the sixth of which fails and leaves the
  // loop.
  const uint32_t loop = a.Loop(Expr().Var(V(1)).Tok(T::Lt).Num(5));
  const uint32_t body = a.Open(2);
  a.Assign(Increment(V(1)));
  // A loop's closing brace jumps back to the LOOP instruction, not to the opening brace, so the
  // condition is evaluated again.
  a.Close(body, 2, loop);
  a.Stop();
  Start(a);
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 5);
  EXPECT_EQ(Interpreter.blockDepth, 0);
}

TEST_F(InterpreterTest, EndlessLoopIsLeftByGo) {
  Assembler a;
  // V0 stays 0, so the condition holds on every pass and GO is the way out.
  const uint32_t loop = a.Loop(Is(V(0), 0));
  const uint32_t body = a.Open(2);
  a.Assign(Increment(V(1)));
  a.If(Is(V(1), 3));
  // While V1 is 1 or 2 the IF skips just this GO and the closing brace loops back. At 3 the GO
  // leaves the open loop block, and the depth must drop to 0 although no closing brace ran.
  a.Go("out");
  a.Close(body, 2, loop);
  a.Label("OUT");
  a.Stop();
  Start(a);
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 3);
  EXPECT_EQ(Interpreter.blockDepth, 0);
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(InterpreterTest, ClosingBraceWithoutBlockStopsTheScript) {
  Assembler a;
  // With the depth at 0 there is no block to close. The instruction answers 1 and sets the mode to
  // Idle, so the assignment after it does not run.
  a.Ins(Opcode::BlockClose, {0, 0, 0});
  a.Assign(Set(V(1), 1));
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(GameState.gameMode, GameMode::Idle);
  EXPECT_TRUE(Reported(ScriptMessage::kBlockNest));
}

// SELECT with four branches: A, B (shown only when V9 = 1), CANCEL, D.
struct SelectScript {
  Assembler a;
  Assembler::Head head;
  // Offsets of the first instruction behind each choice line; these are the targets the branch
  // list offers, while the head itself points at the choice lines.
  std::array<uint32_t, 4> bodies{};
  uint32_t close = 0;

  explicit SelectScript(uint8_t opcode = Opcode::Select, int32_t preset = kNoVariable) {
    // The preset is emitted for SELECT and CJMP, the map name for ClickMap, so one builder serves
    // all three. Targets stay zero until they are patched below.
    head = a.BranchHead(opcode, 4, preset, "MAP01");
    const uint32_t open = a.Open(0);
    const char* texts[] = {"A", "B", "cancel", "D"};
    for (int k = 0; k < 4; ++k) {
      const uint32_t choice = k == 1 ? a.Choice(texts[k], Is(V(9), 1).End()) : a.Choice(texts[k]);
      a.PatchBranch(head, k, choice);
      // Branch k writes k + 1, so V1 = 0 is left to mean that no branch ran.
      bodies[k] = a.Assign(Set(V(1), k + 1));
    }
    close = a.Close(open, 0);
    // The end target is the closing brace itself, not the code behind it, so that leaving a branch
    // still runs the brace and lowers the block depth.
    a.PatchEnd(head, close);
    a.Assign(Set(V(2), 1));
    a.Stop();
  }
};

// V9 is 0, so B is hidden. The list is packed, which puts D, the fourth branch, at index 1,
// whereas the enabled flags keep the original numbering. CANCEL appears in neither and has its own
// target.
TEST_F(InterpreterTest, SelectListsVisibleBranchesAndHoldsCancelApart) {
  SelectScript s;
  Start(s.a);
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(GameState.gameMode, GameMode::Choice);
  EXPECT_EQ(GameState.stopAfterStep, 1);
  // The head opens the block on its own: the depth is already 1 though the opening brace has not
  // run, and the branch targets lie behind that brace.
  EXPECT_EQ(Interpreter.blockDepth, 1);
  EXPECT_EQ(ScriptSlots[0].pc, s.head.at) << "the slot stays on SELECT until a choice";
  const BranchList* list = CurrentBranchList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2);
  EXPECT_EQ(list->texts[0], "A");
  EXPECT_EQ(list->texts[1], "D");
  EXPECT_EQ(list->targets[0], s.bodies[0]);
  EXPECT_EQ(list->targets[1], s.bodies[3]);
  EXPECT_EQ(BranchBlock.cancelTarget, s.bodies[2]);
  EXPECT_TRUE(BranchBlock.enabled[0]);
  EXPECT_FALSE(BranchBlock.enabled[1]);
  EXPECT_FALSE(BranchBlock.enabled[2]);
  EXPECT_TRUE(BranchBlock.enabled[3]);
}

// What the choice screen does with a pick: slot 0 goes to the body.
struct ChoiceCase {
  int visible;  // -1: the cancel target
  int32_t expectedV1;
};

class SelectChoice : public InterpreterTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(SelectChoice, BranchBodyEndsAtTheNextChoiceLine) {
  SelectScript s;
  Start(s.a);
  // Runs SELECT once, which fills the branch list and the cancel target read below.
  Step();
  const int v = GetParam().visible;
  ScriptSlots[0].pc = v < 0 ? BranchBlock.cancelTarget : CurrentBranchList()->targets[v];
  // Undoes the Choice mode and the stop request that SELECT left, as the script is to go on from
  // the chosen body.
  GameState.gameMode = GameMode::Script;
  GameState.stopAfterStep = 0;
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), GetParam().expectedV1);
  // V2 is set behind the block. Body A runs into the choice line of B, which must lead to the end
  // of the block; D has no choice line after it and meets the closing brace directly.
  EXPECT_EQ(Var(V(2)), 1);
  EXPECT_EQ(Interpreter.blockDepth, 0);
  EXPECT_TRUE(ScriptErrors().empty());
}

// Visible entry 1 is D, so it gives V1 = 4; the cancel target leads to the third body and gives 3.
INSTANTIATE_TEST_SUITE_P(BranchBlocks, SelectChoice,
                         ::testing::Values(ChoiceCase{0, 1}, ChoiceCase{1, 4}, ChoiceCase{-1, 3}));

// A preset counts every branch, hidden and CANCEL ones included.
struct PresetCase {
  uint8_t opcode;
  int32_t v5;
  int32_t expectedV1;  // 0: the block was left at its end
  bool reports;
};

class Preset : public InterpreterTest, public ::testing::WithParamInterface<PresetCase> {};

// SELECT counts from 1 and CJMP from 0: the value 3 gives V1 = 3 for SELECT but 4 for CJMP. A
// value outside the four branches is reported and the block is left at its end, so V2 is still
// set.
TEST_P(Preset, JumpsIntoTheNumberedBranch) {
  SelectScript s(GetParam().opcode, V(5));
  WriteVariable(V(5), GetParam().v5);
  Start(s.a);
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), GetParam().expectedV1);
  EXPECT_EQ(Var(V(2)), 1);
  EXPECT_EQ(Interpreter.blockDepth, 0);
  EXPECT_EQ(Reported(ScriptMessage::kBranchPreset), GetParam().reports);
  // A preset goes past the choice screen, so the mode must not change to Choice, even for a number
  // that is out of range.
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
}

INSTANTIATE_TEST_SUITE_P(BranchBlocks, Preset,
                         ::testing::Values(PresetCase{Opcode::Select, 2, 2, false},
                                           PresetCase{Opcode::Select, 3, 3, false},
                                           PresetCase{Opcode::Select, 4, 4, false},
                                           PresetCase{Opcode::Select, 5, 0, true},
                                           PresetCase{Opcode::Select, -1, 0, true},
                                           PresetCase{Opcode::Cjmp, 0, 1, false},
                                           PresetCase{Opcode::Cjmp, 1, 2, false},
                                           PresetCase{Opcode::Cjmp, 3, 4, false},
                                           PresetCase{Opcode::Cjmp, 4, 0, true},
                                           PresetCase{Opcode::Cjmp, -1, 0, true}));

TEST_F(InterpreterTest, CjmpWithDigitOperandPicksOneOfTheFirstBranches) {
  std::set<int32_t> seen;
  for (uint32_t seed = 0; seed < 40; ++seed) {
    SetUp();
    // Has to follow SetUp, which seeds with 0; in the other order all 40 runs would draw the same
    // number.
    SeedRandom(seed);
    SelectScript s(Opcode::Cjmp, Q(3));
    Start(s.a);
    RunUntilStop();
    seen.insert(Var(V(1)));
  }
  // The operand Q(3) limits the draw to three branches, so the fourth, which would write 4, must
  // not turn up.
  EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3}));
}

TEST_F(InterpreterTest, ClickMapHandsItsNameToTheScreen) {
  // Static storage lets the lambda write to it without a capture.
  static std::string opened;
  ScriptUpcalls.openClickMap = [](std::string_view name) { opened = name; };
  SelectScript s(Opcode::ClickMap);
  Start(s.a);
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(opened, "MAP01");
  // Filtered as for SELECT: B is hidden and CANCEL is held apart, which leaves A and D.
  EXPECT_EQ(CurrentBranchList()->count, 2);
  EXPECT_EQ(GameState.gameMode, GameMode::Script) << "the screen, not the interpreter, sets it";
}

struct SwitchCase {
  int32_t v1;
  int32_t expectedV2;  // 0: no branch was taken
};

class Switch : public InterpreterTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switch, TakesTheFirstTrueCondition) {
  Assembler a;
  const auto head = a.BranchHead(Opcode::Switch, 4);
  const uint32_t open = a.Open(0);
  // The choice line is emitted while the argument is evaluated, and its offset becomes the branch
  // target.
  a.PatchBranch(head, 0, a.Choice("", Is(V(1), 1).End()));
  a.Assign(Set(V(2), 1));
  a.PatchBranch(head, 1, a.Choice(""));  // an empty condition is never chosen
  a.Assign(Set(V(2), 2));
  a.PatchBranch(head, 2, a.Choice("", Expr().Var(V(1)).Tok(T::Gt).Num(1).End()));
  a.Assign(Set(V(2), 3));
  a.PatchBranch(head, 3, a.Choice("", Expr().Var(V(1)).Tok(T::Gt).Num(2).End()));
  a.Assign(Set(V(2), 4));
  a.PatchEnd(head, a.Close(open, 0));
  a.Stop();
  WriteVariable(V(1), GetParam().v1);
  Start(a);
  RunUntilStop();
  EXPECT_EQ(Var(V(2)), GetParam().expectedV2);
  EXPECT_EQ(Interpreter.blockDepth, 0);
}

// For 5 both V1 > 1 and V1 > 2 hold, and the earlier branch wins with 3. For 2 the search passes
// the empty condition and also ends at 3. For 0 nothing matches and the block is left.
INSTANTIATE_TEST_SUITE_P(BranchBlocks, Switch,
                         ::testing::Values(SwitchCase{1, 1}, SwitchCase{2, 3}, SwitchCase{5, 3},
                                           SwitchCase{0, 0}));

TEST_F(InterpreterTest, BreakLeavesTheBranch) {
  Assembler a;
  const auto head = a.BranchHead(Opcode::Switch, 2);
  const uint32_t open = a.Open(0);
  a.PatchBranch(head, 0, a.Choice("", Is(V(0), 0).End()));
  a.Assign(Set(V(1), 1));
  // Goes straight to the end of the block, so neither the rest of this body nor the next branch
  // runs.
  a.Break();
  a.Assign(Set(V(2), 1));
  a.PatchBranch(head, 1, a.Choice(""));
  a.Assign(Set(V(3), 1));
  a.PatchEnd(head, a.Close(open, 0));
  a.Stop();
  Start(a);
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 1);
  EXPECT_EQ(Var(V(2)), 0);
  EXPECT_EQ(Var(V(3)), 0);
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(InterpreterTest, BreakOrChoiceLineOutsideABranchBlockIsReported) {
  Assembler a;
  a.Break();
  a.Choice("X");
  a.Assign(Set(V(1), 1));
  a.Stop();
  Start(a);
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 1);
  // One report for each of the two stray lines; both are passed over and the script goes on.
  EXPECT_EQ(ScriptErrors().size(), 2u);
  EXPECT_TRUE(Reported(ScriptMessage::kNoBranchExit));
}

TEST_F(InterpreterTest, BranchTableKeepsThirtyBranches) {
  Assembler a;
  // Two branches more than the table holds. The surplus is dropped from the end, so entry 29 is
  // still C29.
  const int n = 32;
  const auto head = a.BranchHead(Opcode::Select, n);
  const uint32_t open = a.Open(0);
  for (int k = 0; k < n; ++k) {
    a.PatchBranch(head, k, a.Choice("C" + std::to_string(k)));
    a.Assign(Set(V(1), k));
  }
  a.PatchEnd(head, a.Close(open, 0));
  // No STOP is needed, because a single step runs just the SELECT head.
  Start(a);
  Step();
  ASSERT_EQ(CurrentBranchList()->count, kMaxBranches);
  EXPECT_EQ(CurrentBranchList()->texts[29], "C29");
  EXPECT_TRUE(Reported(ScriptMessage::kTooManyBranches));
}

TEST_F(InterpreterTest, BranchBlockBeyondTenDepthsIsPassedOver) {
  Assembler a;
  const uint32_t loop = a.Loop(Is(V(0), 0));
  const uint32_t body = a.Open(2);
  const auto head = a.BranchHead(Opcode::Switch, 1);
  const uint32_t open = a.Open(0);
  a.PatchBranch(head, 0, a.Choice(""));
  a.Assign(Set(V(1), 1));
  a.PatchEnd(head, a.Close(open, 0));
  // Placed inside the loop, whose condition stays true; without it the run would go on to the
  // instruction cap.
  a.Stop();
  a.Close(body, 2, loop);
  Start(a);
  // Set after Start so that the loop's own block already lies beyond the limit when SWITCH is
  // reached.
  Interpreter.blockDepth = kMaxBlockDepth;
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 0);
  EXPECT_TRUE(Reported(ScriptMessage::kBranchDepth));
  EXPECT_EQ(Interpreter.blockDepth, kMaxBlockDepth + 1) << "inside the loop's block";
}

TEST_F(InterpreterTest, GoFindsLabelsIgnoringCaseAndReportsUnknownOnes) {
  Assembler a;
  // An unknown label is reported with script name and line, and execution continues with the next
  // instruction, here the GO that succeeds.
  a.Go("nowhere");
  a.Go("SKIP");
  a.Assign(Set(V(1), 1));
  a.Label("Skip");
  a.Assign(Set(V(2), 1));
  a.Stop();
  Start(a);
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 0);
  EXPECT_EQ(Var(V(2)), 1);
  ASSERT_EQ(ScriptErrors().size(), 1u);
  EXPECT_EQ(ScriptErrors()[0], "MAIN.S(0): " + std::string(ScriptMessage::kLabel) + "nowhere");
}

TEST_F(InterpreterTest, GotoLabelAndSeekLinePlaceSlotZero) {
  Assembler a;
  a.Assign(Set(V(1), 1));  // line 0
  a.line = 5;
  const uint32_t five = a.Assign(Set(V(1), 2));
  a.Label("THERE");  // line 6
  const uint32_t there = a.Assign(Set(V(1), 3));
  Start(a);
  EXPECT_TRUE(GotoLabel("there"));
  // A label's offset is recorded behind the label instruction, so slot 0 lands on the assignment.
  EXPECT_EQ(ScriptSlots[0].pc, there);
  EXPECT_FALSE(GotoLabel("missing"));
  EXPECT_TRUE(Reported(ScriptMessage::kLabel));
  EXPECT_TRUE(SeekLine(3));
  EXPECT_EQ(ScriptSlots[0].pc, five);
  EXPECT_TRUE(SeekLine(0));
  EXPECT_EQ(ScriptSlots[0].pc, 0u);
  EXPECT_FALSE(SeekLine(100));
  EXPECT_EQ(ScriptSlots[0].pc, there) << "no such line: the last instruction";
}

}  // namespace
}  // namespace orvo::test
