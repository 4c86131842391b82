// The instruction step: entry conditions, how steps end, the command table's
// defaults, STOP and read tracking.
#include "script/interpreter_asm.h"
#include "state/text/text_state.h"

namespace orvo::test {
namespace {

Expr Set(int32_t var, int32_t value) { return Expr().Var(var).Tok(T::Eq).Num(value); }

// The arrange function is a plain function pointer, so the lambdas below capture nothing and reach
// only global state. held tells whether that state must keep the step from running.
struct HoldCase {
  const char* name;
  void (*arrange)();
  bool held;
};

class EntryCondition : public InterpreterTest, public ::testing::WithParamInterface<HoldCase> {};

// One step is judged by three signs. A held step returns 1, leaves V1 at 0 and keeps pc at 0, so
// the same assignment is tried again later; a free step returns 0, sets V1 to 1 and moves pc on.
TEST_P(EntryCondition, HeldScriptDoesNothing) {
  Assembler a;
  a.Assign(Set(V(1), 1));
  a.Stop();
  Start(a);
  // The state is arranged after Start, right before the step, so that nothing Start sets can
  // replace it.
  GetParam().arrange();
  const int result = ExecuteInstruction();
  EXPECT_EQ(result, GetParam().held ? 1 : 0);
  EXPECT_EQ(Var(V(1)), GetParam().held ? 0 : 1);
  EXPECT_EQ(ScriptSlots[0].pc == 0, GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(
    Step, EntryCondition,
    ::testing::Values(
        HoldCase{"Manpu", [] { GameState.manpuHold = 1; }, true},
        HoldCase{"SideMenu", [] { GameState.sideMenuState = SideMenu::Side; }, true},
        HoldCase{"OtherMenu", [] { GameState.sideMenuState = SideMenu::RightButton; }, false},
        HoldCase{"Waiting", [] { GameState.waitState = WaitState::Click; }, true},
        HoldCase{"WaitingInStaffRoll",
                 [] {
                   // The same click wait that holds the script in the case above lets it run once
                   // the game mode is StaffRoll, so the wait check depends on the mode.
                   GameState.waitState = WaitState::Click;
                   GameState.gameMode = GameMode::StaffRoll;
                 },
                 false},
        HoldCase{"Effect", [] { GameState.effectBusy = EffectBusy::Uncuttable; }, true},
        HoldCase{"SmallEffectWithS12",
                 [] {
                   // The flag does not lift the hold for every effect: Cuttable still holds the
                   // script, while LineUp in the next case lets it run.
                   SystemFlags[S::runBesideEffects] = 1;
                   GameState.effectBusy = EffectBusy::Cuttable;
                 },
                 true},
        HoldCase{"LargeEffectWithS12",
                 [] {
                   SystemFlags[S::runBesideEffects] = 1;
                   GameState.effectBusy = EffectBusy::LineUp;
                 },
                 false},
        HoldCase{"NoEffectWithS12", [] { SystemFlags[S::runBesideEffects] = 1; }, false},
        HoldCase{"WindowAnimating", [] { MessageWindow.animating = 1; }, true}),
    [](const auto& p) { return std::string(p.param.name); });

// The currentPc flag holds the start of the instruction that ran last, while the slot's pc is
// already past it. After the first step the flag is 0 and pc is second; after the second step the
// flag is second.
TEST_F(InterpreterTest, StepMirrorsPcAndLine) {
  Assembler a;
  a.line = 7;
  a.Assign(Set(V(1), 1));
  const uint32_t second = a.Assign(Set(V(1), 2));
  Start(a);
  Step();
  EXPECT_EQ(ScriptSlots[0].currentLine, 7);
  EXPECT_EQ(SystemFlags[S::currentPc], 0);
  EXPECT_EQ(ScriptSlots[0].pc, second);
  Step();
  EXPECT_EQ(SystemFlags[S::currentPc], static_cast<int32_t>(second));
}

// The assignment that sets S10 already returns 1 itself, so the flag is looked at after the
// instruction has run. The second 1 is no hold either, because V1 was written.
TEST_F(InterpreterTest, S10MakesEveryStepEndTheTick) {
  Assembler a;
  a.Assign(Set(VariableBase::S + 10, 1));
  a.Assign(Set(V(1), 1));
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(Var(V(1)), 1);
}

// Default entries consume exactly their operands and end as their command does.
struct DefaultCase {
  // The operands are the raw bytes after the opcode. A result of 1 ends the tick and 0 lets it go
  // on; extraSteps and stopAfterStep are the values left in GameState by that one step.
  const char* name;
  uint8_t opcode;
  Bytes operands;
  int result;
  int32_t extraSteps;
  int32_t stopAfterStep;
};

class DefaultCommand : public InterpreterTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultCommand, ConsumesItsOperandsAndEndsItsStep) {
  const DefaultCase& c = GetParam();
  Assembler a;
  // The operand bytes of the cases are written without an assembler, so this string is put into
  // the image for the string references among them, such as the last two bytes of the Bg cases.
  a.Str("NAME");
  a.Ins(c.opcode, c.operands);
  const uint32_t next = a.Assign(Set(V(1), 1));
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), c.result);
  EXPECT_EQ(ScriptSlots[0].pc, next);
  EXPECT_EQ(GameState.extraSteps, c.extraSteps);
  EXPECT_EQ(GameState.stopAfterStep, c.stopAfterStep);
  // A handler that misreads its operands still goes on at the next instruction and only leaves a
  // report, so this check, more than the one on pc, catches a wrong operand length.
  EXPECT_TRUE(ScriptErrors().empty());
}

// Some commands choose their end by an operand. Bg with a first byte of 0 returns 0 and goes on,
// but with 9 it returns 1 and sets stopAfterStep; Face asks for an extra step with 0 and for none
// with 4. Watch also changes its length: 255 stands alone, while slot 3 is followed by a word.
INSTANTIATE_TEST_SUITE_P(
    Commands, DefaultCommand,
    ::testing::Values(
        DefaultCase{"Remark", Opcode::Remark, {0, 0}, 0, 1, 0},
        DefaultCase{"PageWait", Opcode::PageWait, {}, 1, 0, 0},
        DefaultCase{"BgWithoutTransition", Opcode::Bg, {0, 0, 0}, 0, 0, 0},
        DefaultCase{"BgWithTransition", Opcode::Bg, {9, 0, 0}, 1, 0, 1},
        DefaultCase{"SprNames", Opcode::Spr, {0, 3, 0, 0, 0xFF, 0xFF, 0, 0}, 0, 0, 0},
        DefaultCase{"WatchOn", Opcode::Watch, {255}, 0, 0, 0},
        DefaultCase{"WatchSlot", Opcode::Watch, {3, 0x10, 0x27}, 0, 0, 0},
        DefaultCase{"ObjSet", Opcode::ObjSet, {1, 0, 0, 5, 0, 6, 0, 2}, 0, 1, 0},
        DefaultCase{"Face0", Opcode::Face, {0, 0, 0}, 0, 1, 0},
        DefaultCase{"FaceFaded", Opcode::Face, {4, 0, 0}, 0, 0, 0},
        DefaultCase{"Vsync", Opcode::Vsync, {}, 1, 0, 1},
        DefaultCase{"Obj", Opcode::Obj, {3, 1, 0, 2, 0, 3, 0}, 0, 0, 0},
        DefaultCase{"BgZoomInstant", Opcode::BgZoom, {1, 0, 0, 0, 3, 0, 4, 0}, 0, 1, 0},
        DefaultCase{"ReadFlag", Opcode::ReadFlag, {1, 1, 0, 0, 0, 9, 0, 0, 0}, 0, 0, 0},
        DefaultCase{"SetSprReset", Opcode::SetSpr, {3}, 0, 0, 0},
        DefaultCase{"SetSprTable", Opcode::SetSpr, {0, 2, 1, 0, 2, 0}, 0, 0, 0},
        DefaultCase{"FlagSet2", Opcode::FlagSet2, {2, 2, 10, 0, 0, 0, 5, 0}, 0, 0, 0},
        DefaultCase{"SyncSprite", Opcode::Sync, {100, 0, 1, 0, 0, 1, 0, 2, 0}, 0, 0, 0},
        DefaultCase{"SyncWait", Opcode::Sync, {100, 0, 6}, 0, 0, 0},
        DefaultCase{"Unused200", 200, {}, 0, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(InterpreterTest, InstalledHandlerGetsItsOperands) {
  // The variable is static because a handler without captures can still write to it.
  static std::string played;
  CommandTable[Opcode::Se] = [](OperandReader& r) {
    played = r.Str();
    return static_cast<int>(StepEnd::Hold);
  };
  Assembler a;
  a.Ins(Opcode::Se, a.StrOperand("CHIME"));
  a.Assign(Set(V(1), 1));
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 0);
  EXPECT_EQ(played, "CHIME");
  // Hold shows up as stopAfterStep 1 while the step itself returns 0, unlike Vsync above, which
  // has both at 1.
  EXPECT_EQ(GameState.stopAfterStep, 1);
}

// STOP clears both skip states and leaves pc behind itself, so the script can resume at the
// assignment. The mode stays Script, whereas the END of a top-level script in the next test leaves
// Idle and a report.
TEST_F(InterpreterTest, StopEndsTheTickAndSkipping) {
  MessageState.skip = 1;
  SystemFlags[S::skipHeld] = 1;
  Assembler a;
  a.Stop();
  const uint32_t after = a.Assign(Set(V(1), 1));
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(MessageState.skip, 0);
  EXPECT_EQ(SystemFlags[S::skipHeld], 0);
  EXPECT_EQ(ScriptSlots[0].pc, after);
  EXPECT_EQ(GameState.gameMode, GameMode::Script);
}

TEST_F(InterpreterTest, EndOfTopLevelScriptStops) {
  Assembler a;
  a.End();
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(GameState.gameMode, GameMode::Idle);
  EXPECT_TRUE(Reported(ScriptMessage::kReturnNest));
}

// Read tracking of message lines.
class ReadTracking : public InterpreterTest {
 protected:
  // Two different colours let the return value of CheckRead tell which of them was chosen.
  void SetUp() override {
    InterpreterTest::SetUp();
    SystemFlags[S::messageColour] = 0x111;
    SystemFlags[S::readMessageColour] = 0x222;
  }
  // Calls the read check directly for one line, without running a message; the bit it concerns is
  // lineBase + line.
  int32_t ReadLine(int line) {
    ScriptSlots[0].currentLine = line;
    return CheckRead();
  }
};

TEST_F(ReadTracking, MessageLinesSetTheirBitFromTheLineBase) {
  Assembler a;
  a.Message("first");
  a.Message("second");
  a.Stop();
  Start(a, 100);
  RunUntilStop();
  EXPECT_TRUE(TestBit(ReadMessageBits().data(), 100));
  EXPECT_TRUE(TestBit(ReadMessageBits().data(), 101));
  EXPECT_FALSE(TestBit(ReadMessageBits().data(), 102));
  EXPECT_EQ(SystemFlags[S::lastLineRead], 0);
  // After the first run lastLineRead is 0, since "second" was new when it was shown. Going back to
  // pc 0 shows "first" again, whose bit 100 is now set, and the flag becomes 1.
  ScriptSlots[0].pc = 0;
  Step();
  EXPECT_EQ(SystemFlags[S::lastLineRead], 1);
}

TEST_F(ReadTracking, NegativeLineBaseTracksNothing) {
  Interpreter.lineBase = -5;
  EXPECT_EQ(ReadLine(10), 0x111);
  EXPECT_EQ(SystemFlags[S::lastLineRead], 1);
  for (uint8_t byte : ReadMessageBits()) ASSERT_EQ(byte, 0);
}

TEST_F(ReadTracking, ReadColourOnlyWithG54) {
  Interpreter.lineBase = 0;
  EXPECT_EQ(ReadLine(3), 0x111);
  EXPECT_EQ(ReadLine(3), 0x111);
  EXPECT_EQ(SystemFlags[S::lastLineRead], 1);
  Variables.g[G::readTextColour] = 1;
  EXPECT_EQ(ReadLine(3), 0x222);
  EXPECT_EQ(ReadLine(4), 0x111);
  EXPECT_EQ(SystemFlags[S::lastLineRead], 0);
}

TEST_F(ReadTracking, UnreadTextStopsSkippingUnlessG65IsTwo) {
  static int refreshed = 0;
  ScriptUpcalls.refreshQuickButtons = [] { ++refreshed; };
  Interpreter.lineBase = 0;
  SystemFlags[S::skipHeld] = 1;
  Variables.g[G::skipUnreadMode] = 2;
  ReadLine(1);
  EXPECT_EQ(SystemFlags[S::skipHeld], 1);
  Variables.g[G::skipUnreadMode] = 0;
  ReadLine(2);
  EXPECT_EQ(SystemFlags[S::skipHeld], 0);
  EXPECT_EQ(refreshed, 0);
  ReadLine(2);  // read now: the state changes to 1
  EXPECT_EQ(refreshed, 1);
}

// With mode 1 the unread line leaves skipHeld at 0 although the switch is on; the same line, once
// read, takes over the switch's 1.
TEST_F(ReadTracking, ReadTextFollowsTheQuickSkipSwitchWithG65One) {
  MessageWindow.quickSkipSwitch = 1;
  Interpreter.lineBase = 0;
  Variables.g[G::skipUnreadMode] = 1;
  ReadLine(1);
  EXPECT_EQ(SystemFlags[S::skipHeld], 0);
  ReadLine(1);
  EXPECT_EQ(SystemFlags[S::skipHeld], 1);
}

// While ctrl is held a line is still marked and coloured by its bit, so the second call gives
// 0x222. Only lastLineRead differs: it goes to 0 and stays there even for the line that was read.
TEST_F(ReadTracking, ForcedSkipMarksLinesAndClearsTheReadState) {
  InputState.ctrlHeld = 1;
  Interpreter.lineBase = 20;
  SystemFlags[S::lastLineRead] = 1;
  Variables.g[G::readTextColour] = 1;
  EXPECT_EQ(ReadLine(0), 0x111);
  EXPECT_TRUE(TestBit(ReadMessageBits().data(), 20));
  EXPECT_EQ(ReadLine(0), 0x222);
  EXPECT_EQ(SystemFlags[S::lastLineRead], 0);
}

TEST_F(ReadTracking, LinesPastTheBitAreaAreNotTracked) {
  Interpreter.lineBase = kReadMessageBitCount - 1;
  ReadLine(0);
  ReadLine(1);
  ReadLine(1);
  EXPECT_TRUE(TestBit(ReadMessageBits().data(), kReadMessageBitCount - 1));
  EXPECT_EQ(SystemFlags[S::lastLineRead], 0);
}

// The text is compiled into slot 3 and evaluated there, so the running script in slot 0 keeps its
// pc. V2 was not set, which makes the second condition false.
TEST_F(InterpreterTest, TextConditionsRunInSlotThree) {
  Assembler a;
  a.Assign(Set(V(1), 1));
  Start(a);
  WriteVariable(V(1), 4);
  EXPECT_TRUE(EvaluateText("V1 = 4"));
  EXPECT_FALSE(EvaluateText("V1 = 4 & V2 = 1"));
  EXPECT_EQ(ScriptSlots[0].pc, 0u);
  EXPECT_GT(ScriptSlots[3].codeSize, 0u);
  EXPECT_TRUE(ScriptErrors().empty());
}

}  // namespace
}  // namespace orvo::test
