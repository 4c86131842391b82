// Jumps, calls and returns across scripts, and the CALL2 sub-script.
#include "script/interpreter_asm.h"

namespace orvo::test {
namespace {

// Checks how control moves between scripts: CALL and RETURN through the call stack, JMP as a
// replacement, and CALL2 as a sub-script in slot 1. Scripts are added to the in-memory library and
// loaded from it by name whenever control enters them, including on return. Variables are shared
// by all scripts, so values passed from one to the next show which code ran and in what order.
// Since RETURN from a CALL answers 1, a test that follows a call back to its caller runs until a
// stop twice.
Expr Set(int32_t var, int32_t value) { return Expr().Var(var).Tok(T::Eq).Num(value); }
Expr Copy(int32_t to, int32_t from, int32_t plus) {
  return Expr().Var(to).Tok(T::Eq).Var(from).Tok(T::Add).Num(plus);
}

class Calls : public InterpreterTest {
 protected:
  // MAIN: V1 = 1; CALL target; V3 = V2 + 1; STOP
  uint32_t AddMain(const std::string& target) {
    Assembler a;
    a.Assign(Set(V(1), 1));
    a.Call(target);
    // Its offset is the return address the CALL has to store. V3 = 3 proves the round trip: V1 =
    // 1, SUB makes V2 = 2, and this line adds 1.
    const uint32_t back = a.Assign(Copy(V(3), V(2), 1));
    a.Stop();
    // MAIN and SUB get different line bases, so a test can tell whose base is in force after a
    // call and after a return.
    Add("MAIN", a, 1000);
    return back;
  }
  // SUB: V5 = 5; label ENTRY; V2 = V1 + 1; RETURN
  void AddSub() {
    Assembler a;
    a.Assign(Set(V(5), 5));
    a.Label("ENTRY");
    a.Assign(Copy(V(2), V(1), 1));
    a.End();
    Add("SUB", a, 2000);
  }
};

TEST_F(Calls, CallRunsTheOtherScriptAndReturnsAfterTheCall) {
  const uint32_t back = AddMain("sub");
  AddSub();
  ASSERT_TRUE(StartScript("MAIN"));
  EXPECT_EQ(ExecuteInstruction(), 0);
  // CALL answers 0, so the called script goes on within the same tick.
  EXPECT_EQ(ExecuteInstruction(), 0);  // CALL
  EXPECT_EQ(CallDepth(), 1);
  EXPECT_EQ(SystemFlags[S::callDepth], 1);
  EXPECT_EQ(MainScriptName(), "SUB");
  EXPECT_EQ(Interpreter.lineBase, 2000);
  EXPECT_EQ(Interpreter.callStack[0].scriptName, "MAIN");
  EXPECT_EQ(Interpreter.callStack[0].returnPc, back);
  // Four instructions: the V5 assignment, the label, the V2 assignment and RETURN. A label counts
  // as an instruction when execution runs through it.
  EXPECT_EQ(RunUntilStop(), 4) << "RETURN ends the tick";
  EXPECT_EQ(CallDepth(), 0);
  EXPECT_EQ(SystemFlags[S::callDepth], 0);
  EXPECT_EQ(MainScriptName(), "MAIN");
  EXPECT_EQ(Interpreter.lineBase, 1000);
  EXPECT_EQ(ScriptSlots[0].pc, back);
  RunUntilStop();
  EXPECT_EQ(Var(V(5)), 5);
  EXPECT_EQ(Var(V(3)), 3);
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(Calls, CallToALabelStartsThere) {
  AddMain("SUB:entry");
  AddSub();
  ASSERT_TRUE(StartScript("MAIN"));
  RunUntilStop();
  RunUntilStop();
  // V5 is assigned ahead of the label, so 0 shows that the call entered behind it.
  EXPECT_EQ(Var(V(5)), 0);
  EXPECT_EQ(Var(V(3)), 3);
}

TEST_F(Calls, MissingScriptIsReportedAndTheCallerGoesOn) {
  AddMain("NOPE");
  ASSERT_TRUE(StartScript("MAIN"));
  RunUntilStop();
  EXPECT_EQ(CallDepth(), 0);
  // SUB never ran and V2 is still 0, so the line after the call gives 0 + 1.
  EXPECT_EQ(Var(V(3)), 1);
  ASSERT_EQ(ScriptErrors().size(), 1u);
  EXPECT_EQ(ScriptErrors()[0], "MAIN.S(1): " + std::string(ScriptMessage::kScriptMissingHead) +
                                   "NOPE" + std::string(ScriptMessage::kScriptMissingTail));
  EXPECT_FALSE(StartScript("ALSO_MISSING"));
}

TEST_F(Calls, ReturnRestoresTheCallersBlockDepth) {
  Assembler m;
  m.If(Expr().Var(V(0)).Tok(T::Eq).Num(0));
  const uint32_t open = m.Open(1);
  m.Call("SUB");
  m.Assign(Set(V(4), 1));
  m.Close(open, 1);
  m.Stop();
  Add("MAIN", m);
  Assembler s;  // returns from inside a block of its own
  s.If(Expr().Var(V(0)).Tok(T::Eq).Num(0));
  const uint32_t inner = s.Open(1);
  s.End();
  // Not reached, but needed to patch the target of the opening brace.
  s.Close(inner, 1);
  Add("SUB", s);
  ASSERT_TRUE(StartScript("MAIN"));
  RunUntilStop();
  // SUB was called at depth 1 and opened a block of its own; RETURN must bring back 1. With 0,
  // MAIN's closing brace would find no block and stop the script; with 2, one block would remain
  // open at the end.
  EXPECT_EQ(Interpreter.blockDepth, 1);
  EXPECT_EQ(Interpreter.callStack[0].scriptName, "");
  RunUntilStop();
  EXPECT_EQ(Var(V(4)), 1);
  EXPECT_EQ(Interpreter.blockDepth, 0);
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(Calls, GoInACalledScriptFallsBackToTheCallersDepth) {
  Assembler m;
  m.If(Expr().Var(V(0)).Tok(T::Eq).Num(0));
  const uint32_t open = m.Open(1);
  m.Call("SUB");
  m.Close(open, 1);
  m.Stop();
  Add("MAIN", m);
  Assembler s;
  s.If(Expr().Var(V(0)).Tok(T::Eq).Num(0));
  const uint32_t inner = s.Open(1);
  // GO drops the blocks opened since the call, not all of them: from 2 back to the caller's 1,
  // where in a script that was not called it falls to 0.
  s.Go("OUT");
  s.Close(inner, 1);
  s.Label("OUT");
  // STOP halts without returning, so SUB is still in slot 0 when the depth is checked.
  s.Stop();
  Add("SUB", s);
  ASSERT_TRUE(StartScript("MAIN"));
  RunUntilStop();
  EXPECT_EQ(MainScriptName(), "SUB");
  EXPECT_EQ(Interpreter.blockDepth, 1);
}

TEST_F(Calls, JumpReplacesTheScriptAndEmptiesTheStack) {
  static int released = 0;
  ScriptUpcalls.releaseSceneForJump = [] { ++released; };
  Assembler m;
  m.Call("SUB");
  Add("MAIN", m);
  Assembler s;
  s.Jmp("OTHER:HERE", true);
  // The chained jump before it leaves the script, so this one is reached just by setting the
  // slot's position by hand below.
  const uint32_t jump = s.Jmp("OTHER:HERE");
  Add("SUB", s);
  Assembler o;
  o.Assign(Set(V(1), 1));
  o.Label("HERE");
  o.Assign(Set(V(2), 1));
  o.Stop();
  Add("OTHER", o);
  ASSERT_TRUE(StartScript("MAIN"));
  // CALL, the chained JMP, the V2 assignment and STOP. The jump lands behind the label, so the
  // label itself is not counted.
  EXPECT_EQ(RunUntilStop(), 4);
  EXPECT_EQ(released, 0) << "CHAIN keeps the scene";
  EXPECT_EQ(MainScriptName(), "OTHER");
  // SUB was running one call deep; the jump drops MAIN's entry, so nothing can return to it.
  EXPECT_EQ(CallDepth(), 0);
  EXPECT_EQ(Interpreter.callStack[0].scriptName, "");
  EXPECT_EQ(Var(V(1)), 0);
  EXPECT_EQ(Var(V(2)), 1);
  ASSERT_TRUE(StartScript("SUB"));
  ScriptSlots[0].pc = jump;
  RunUntilStop();
  EXPECT_EQ(released, 1);
}

TEST_F(Calls, JumpDuringSceneReplayEndsTheReplay) {
  static int ended = 0;
  ScriptUpcalls.endReplay = [] { ++ended; };
  Assembler m;
  // OTHER is not in the library. The empty report list shows that a jump during replay ends the
  // replay before it looks for the target.
  m.Jmp("OTHER");
  Add("MAIN", m);
  ASSERT_TRUE(StartScript("MAIN"));
  SystemFlags[S::playContext] = PlayContext::Replay;
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(MainScriptName(), "MAIN");
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(Calls, ElevenNestedCallsAreRefused) {
  Assembler s;
  s.Assign(Copy(V(1), V(1), 1));
  s.Call("SELF");
  s.Stop();
  Add("SELF", s);
  ASSERT_TRUE(StartScript("SELF"));
  RunUntilStop();
  // The first start and each accepted call add 1, so a limit of n calls gives n + 1. The call
  // after that is refused and leaves the depth at the limit.
  EXPECT_EQ(Var(V(1)), kMaxCallDepth + 1);
  EXPECT_EQ(CallDepth(), kMaxCallDepth);
  ASSERT_EQ(ScriptErrors().size(), 1u);
  EXPECT_TRUE(Reported(ScriptMessage::kCallOverflow));
}

TEST_F(Calls, ReturnToAVanishedScriptStops) {
  AddMain("SUB");
  AddSub();
  ASSERT_TRUE(StartScript("MAIN"));
  Step();
  Step();
  // Erased while SUB runs. RETURN has to load the caller again by name, so it fails here, is
  // reported and sets the mode to Idle.
  library.scripts.erase("MAIN");
  RunUntilStop();
  EXPECT_EQ(GameState.gameMode, GameMode::Idle);
  EXPECT_TRUE(Reported(ScriptMessage::kScriptMissingHead));
}

TEST_F(Calls, ReportsNameTheScriptRunningInSlotZero) {
  Assembler m;
  m.Call("SUB");
  Add("MAIN", m);
  Assembler s;
  s.line = 4;
  s.Go("NOWHERE");
  s.Stop();
  Add("SUB", s);
  ASSERT_TRUE(StartScript("MAIN"));
  RunUntilStop();
  ASSERT_EQ(ScriptErrors().size(), 1u);
  // A result of 0 from rfind with start 0 means the report begins with this prefix: the called
  // script's name and its own line.
  EXPECT_EQ(ScriptErrors()[0].rfind("SUB.S(4): ", 0), 0u) << ScriptErrors()[0];
}

TEST_F(Calls, SubScriptRunsInSlotOneUntilItsEnd) {
  Assembler m;
  m.Call2("HELPER:START");
  m.Assign(Copy(V(2), V(1), 0));
  m.Stop();
  Add("MAIN", m);
  Assembler h;
  h.Assign(Set(V(1), 5));
  h.Label("START");
  h.Assign(Set(V(1), 9));
  h.End();
  Add("HELPER", h);
  ASSERT_TRUE(StartScript("MAIN"));
  EXPECT_EQ(ExecuteInstruction(), 0);
  EXPECT_EQ(SystemFlags[S::subScriptActive], 1);
  EXPECT_EQ(Interpreter.subScriptName, "HELPER");
  EXPECT_EQ(ExecuteInstruction(), 0);  // in slot 1
  // Just two instructions run in slot 1, since START skips the first assignment and the label.
  // This END answers 0, unlike RETURN from a CALL, so MAIN goes on in the same tick.
  EXPECT_EQ(ExecuteInstruction(), 0);  // its END
  EXPECT_EQ(SystemFlags[S::subScriptActive], 0);
  RunUntilStop();
  EXPECT_EQ(Var(V(2)), 9);
  // CALL2 leaves the call stack alone, and MAIN stays in slot 0 throughout.
  EXPECT_EQ(CallDepth(), 0);
  EXPECT_EQ(MainScriptName(), "MAIN");
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(Calls, MissingSubScriptIsReported) {
  Assembler m;
  m.Call2("GONE");
  m.Assign(Set(V(2), 1));
  m.Stop();
  Add("MAIN", m);
  ASSERT_TRUE(StartScript("MAIN"));
  RunUntilStop();
  EXPECT_EQ(SystemFlags[S::subScriptActive], 0);
  // The failed CALL2 does not switch to slot 1, so MAIN goes on with its next line.
  EXPECT_EQ(Var(V(2)), 1);
  EXPECT_TRUE(Reported(ScriptMessage::kScriptMissingHead));
}

TEST_F(Calls, JumpFromASubScriptLeavesIt) {
  Assembler m;
  m.Call2("HELPER");
  m.Stop();
  Add("MAIN", m);
  Assembler h;
  // The jump loads OTHER into slot 0 and must also end the sub-script; HELPER has no END that
  // could do so.
  h.Jmp("OTHER");
  Add("HELPER", h);
  Assembler o;
  o.Assign(Set(V(1), 1));
  o.Stop();
  Add("OTHER", o);
  ASSERT_TRUE(StartScript("MAIN"));
  RunUntilStop();
  EXPECT_EQ(SystemFlags[S::subScriptActive], 0);
  EXPECT_EQ(MainScriptName(), "OTHER");
  EXPECT_EQ(Var(V(1)), 1);
}

TEST_F(Calls, ReadTrackingUsesTheLineBaseOfTheRunningScript) {
  AddMain("SUB");
  Assembler s;
  s.line = 3;
  s.Message("hello");
  s.End();
  Add("SUB", s, -1);
  ASSERT_TRUE(StartScript("MAIN"));
  RunUntilStop();
  EXPECT_EQ(SystemFlags[S::lastLineRead], 1) << "a negative base tracks nothing";
  for (uint8_t byte : ReadMessageBits()) ASSERT_EQ(byte, 0);
}

}  // namespace
}  // namespace orvo::test
