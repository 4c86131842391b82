// Broken images: truncated operands, jumps past the code or into the middle
// of an instruction, bad string indices, and instruction bytes of any value.
#include <cstring>
#include <random>

#include "script/interpreter_asm.h"

namespace orvo::test {
namespace {

// Feeds damaged or random code to the interpreter and checks that it reports the fault and, where
// the script cannot go on, leaves the game mode idle. The damage is done after assembling, by
// cutting the image or by overwriting targets and label offsets, so that one thing is wrong at a
// time. Scripts are then stepped under a fixed limit, because a fault that goes unnoticed could
// otherwise loop forever. The closing tests cover bad string indices, the cap on the error log,
// random bytes behind every opcode, and the wording of the reports.
Expr Set(int32_t var, int32_t value) { return Expr().Var(var).Tok(T::Eq).Num(value); }

// Starts the assembled code with its last `cut` bytes removed (the closing
// 0 byte included when cut > 0), as an image that lies about nothing else.
void StartCut(const Assembler& a, size_t cut, ScriptLibrary& library) {
  Bytes image = a.Image();
  // The image is a 16-byte head, the code and its closing 0. The cut is counted back from the end
  // of the code, so whatever follows it in the image stays.
  const size_t codeEnd = 16 + a.code.size() + 1;
  image.erase(image.begin() + static_cast<long>(codeEnd - cut),
              image.begin() + static_cast<long>(codeEnd));
  const uint32_t codeSize = static_cast<uint32_t>(a.code.size() + 1 - cut);
  // The code size at byte 4 is lowered to match the cut, so the script still starts and the fault
  // shows up only when an instruction is read.
  std::memcpy(&image[4], &codeSize, 4);
  library.scripts["MAIN"] = {image, 0};
  ASSERT_TRUE(StartScript("MAIN"));
}

struct TruncatedCase {
  const char* name;
  void (*emit)(Assembler&);
};

class Truncated : public InterpreterTest, public ::testing::WithParamInterface<TruncatedCase> {};

TEST_P(Truncated, OperandsCutAtTheEndOfTheCodeStopTheScript) {
  Assembler a;
  GetParam().emit(a);
  const size_t last = a.code.size();
  // StartCut also counts the closing 0, hence cut + 1. The code left is `last - cut` bytes, never
  // under the four of the instruction head: with three operand bytes `last` is 7, and cuts 1 to 3
  // leave 6, 5 and 4 bytes.
  for (size_t cut = 1; cut + 4 < last + 1; ++cut) {
    SetUp();
    StartCut(a, cut + 1, library);
    for (int i = 0; i < 10 && GameState.gameMode == GameMode::Script; ++i) Step();
    EXPECT_EQ(GameState.gameMode, GameMode::Idle) << "cut " << cut;
    EXPECT_TRUE(Reported(ScriptMessage::kCodeOverrun)) << "cut " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Robustness, Truncated,
    ::testing::Values(
        TruncatedCase{"Assignment",
                      [](Assembler& a) {
                        // 100000 does not fit in two bytes, so some cuts fall inside a number and
                        // not just between tokens.
                        a.Assign(Expr().Var(V(1)).Tok(T::Eq).Num(100000).Tok(T::Add).Var(V(2)));
                      }},
        TruncatedCase{"Condition", [](Assembler& a) { a.If(Expr().Var(V(1)).Tok(T::Eq).Num(3)); }},
        TruncatedCase{"Background",
                      [](Assembler& a) {
                        a.Ins(Opcode::Bg, {0, 0, 0});
                      }},
        TruncatedCase{"Sprites",
                      [](Assembler& a) {
                        a.Ins(Opcode::Spr, {0, 2, 0, 0, 0, 0});
                      }},
        TruncatedCase{"ReadFlag",
                      [](Assembler& a) {
                        a.Ins(Opcode::ReadFlag, {1, 0, 0, 0, 0, 5, 0, 0, 0});
                      }},
        TruncatedCase{"Jump", [](Assembler& a) { a.Jmp("X"); }},
        TruncatedCase{"Select",
                      [](Assembler& a) {
                        const auto h = a.BranchHead(Opcode::Select, 2);
                        (void)h;
                      }},
        TruncatedCase{"Block", [](Assembler& a) { a.Open(1); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(InterpreterTest, RunningOffTheCodeStops) {
  Assembler a;
  a.Assign(Set(V(1), 1));
  Start(a);
  EXPECT_EQ(ExecuteInstruction(), 0);
  // No Stop was assembled, so the second step meets the closing 0, which is not an instruction: it
  // returns 1 and ends the script.
  EXPECT_EQ(ExecuteInstruction(), 1);
  EXPECT_EQ(GameState.gameMode, GameMode::Idle);
  EXPECT_TRUE(Reported(ScriptMessage::kCodeOverrun));
}

// Jump targets that do not start an instruction.
struct TargetCase {
  const char* name;
  void (*emit)(Assembler&);
};

class BadTarget : public InterpreterTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(BadTarget, IsReportedAndStopsTheScript) {
  Assembler a;
  GetParam().emit(a);
  a.Stop();
  Start(a);
  for (int i = 0; i < 20 && GameState.gameMode == GameMode::Script; ++i) Step();
  EXPECT_EQ(GameState.gameMode, GameMode::Idle);
  EXPECT_TRUE(Reported(ScriptMessage::kBadTarget));
}

INSTANTIATE_TEST_SUITE_P(Robustness, BadTarget,
                         ::testing::Values(TargetCase{"SkippedBlockPastTheCode",
                                                      [](Assembler& a) {
                                                        // 0 = 1 is false, so the block is skipped and its
                                                        // patched target is put to use.
                                                        a.If(Expr().Num(0).Tok(T::Eq).Num(1));
                                                        const uint32_t open = a.Open(1);
                                                        a.Patch16(open + 5, 0xFFF0);
                                                      }},
                                           TargetCase{"LoopIntoItsOwnOperands",
                                                      [](Assembler& a) {
                                                        const uint32_t open = a.Open(2);
                                                        a.Close(open, 2, 1);
                                                      }},
                                           TargetCase{"LabelInsideAnInstruction",
                                                      [](Assembler& a) {
                                                        a.Go("L");
                                                        a.Label("L");
                                                        // Offset 2 lies inside the four-byte head of the Go
                                                        // itself, the first instruction.
                                                        a.labelOffsets[0] = 2;
                                                      }},
                                           TargetCase{"LabelAtTheClosingByte",
                                                      [](Assembler& a) {
                                                        a.Go("L");
                                                        a.Label("L");
                                                        a.labelOffsets[0] =
                                                            0;  // patched below to the closing 0
                                                        // The test adds a Stop of four bytes after this, so
                                                        // Here() + 4 is the closing 0: still inside the
                                                        // code, but not the start of an instruction.
                                                        a.labelOffsets[0] =
                                                            static_cast<uint16_t>(a.Here() + 4);
                                                      }},
                                           TargetCase{"BranchTargetPastTheCode",
                                                      [](Assembler& a) {
                                                        const auto h =
                                                            a.BranchHead(Opcode::Switch, 1);
                                                        // Only the branch target is wrong; the end is
                                                        // patched to a valid place so that the report can
                                                        // come from nothing else.
                                                        a.PatchBranch(h, 0, 60000);
                                                        a.PatchEnd(h, a.Here());
                                                      }},
                                           TargetCase{"BranchEndInsideAnInstruction",
                                                      [](Assembler& a) {
                                                        const auto h =
                                                            a.BranchHead(Opcode::Switch, 1);
                                                        const uint32_t open = a.Open(0);
                                                        a.PatchBranch(h, 0, a.Choice(""));
                                                        a.Close(open, 0);
                                                        // The branch itself can be entered. The bad target,
                                                        // one byte into the Switch, is met when the script
                                                        // leaves the branch.
                                                        a.PatchEnd(h, h.at + 1);
                                                      }},
                                           TargetCase{"CallToABadLabel",
                                                      [](Assembler& a) {
                                                        a.Call("MAIN:L");
                                                        a.Label("L");
                                                        a.labelOffsets[0] = 1;
                                                      }}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(InterpreterTest, StringIndexOutsideTheTableReadsEmpty) {
  // Static so that the lambda can use it without a capture. It starts as "unset", so an empty name
  // proves that the command ran and got an empty string.
  static std::string name = "unset";
  CommandTable[Opcode::Se] = [](OperandReader& r) {
    name = r.Str();
    return static_cast<int>(StepEnd::Next);
  };
  Assembler a;
  a.Ins(Opcode::Se, {99, 0});
  // The bytes 00 80 are 0x8000, which is -32768 as a signed 16-bit index. Like the 99 above it is
  // reported without stopping the script, so V1 is still set.
  a.Ins(1, {0x00, 0x80});  // negative, not -1
  a.Assign(Set(V(1), 1));
  a.Stop();
  Start(a);
  RunUntilStop();
  EXPECT_EQ(name, "");
  EXPECT_EQ(Var(V(1)), 1);
  EXPECT_EQ(ScriptErrors().size(), 2u);
  EXPECT_TRUE(Reported(ScriptMessage::kStringIndex));
}

TEST_F(InterpreterTest, ReportsStopBeingKeptPastTheLimit) {
  Assembler a;
  const uint32_t loop = a.Loop(Expr().Var(V(0)).Tok(T::Eq).Num(0));
  const uint32_t open = a.Open(2);
  a.Go("NOWHERE");
  a.Close(open, 2, loop);
  Start(a);
  // V0 stays 0, so the loop never ends, and each pass takes four steps and makes one report. That
  // gives ten reports more than the limit; the log keeps the limit plus one closing notice.
  for (size_t i = 0; i < 4 * (kMaxScriptErrors + 10); ++i) Step();
  ASSERT_EQ(ScriptErrors().size(), kMaxScriptErrors + 1);
  EXPECT_NE(ScriptErrors().back().find(ScriptMessage::kLogFull), std::string::npos);
}

TEST_F(InterpreterTest, InstructionBytesOfAnyValueNeverCrash) {
  std::mt19937 random(1234);
  for (int opcode = 0; opcode < 256; ++opcode) {
    for (int trial = 0; trial < 8; ++trial) {
      SetUp();
      Assembler a;
      // Two real strings and a real label let small random operands name something that exists, so
      // commands get further than a bad index.
      a.Str("CANCEL");
      a.Str("MAIN:L");
      Bytes operands(random() % 24);
      for (auto& b : operands) b = static_cast<uint8_t>(random());
      a.Ins(static_cast<uint8_t>(opcode), operands);
      a.Label("L");
      a.code.push_back(static_cast<uint8_t>(random()));
      Start(a);
      for (int i = 0; i < 50 && GameState.gameMode == GameMode::Script; ++i) {
        // Set before every step, or a command that starts a wait could hold the script and leave
        // the bytes behind it untried.
        GameState.waitState = WaitState::Running;
        Step();
      }
      EXPECT_LE(ScriptSlots[0].pc, kMaxCodeSize);
    }
  }
}

TEST_F(InterpreterTest, ReportTextsAreTheEnginesMessages) {
  // One known character is converted first; if that fails there is no working converter, and every
  // comparison below would fail for that reason alone.
  if (platform::Cp932ToUtf8("\x82\xA0") != "\xE3\x81\x82") {
    GTEST_SKIP() << "no CP932 converter linked";
  }
  using namespace ScriptMessage;
  const std::pair<std::string_view, const char*> texts[] = {
      {kVariableRange, "変数範囲外エラー"},
      {kBadExpression, "式がおかしい"},
      {kBlockNest, "ブロックネストエラー。停止します。"},
      {kReturnNest, "ネストエラーでリターンできない"},
      {kScriptMissingHead, "スクリプト("},
      {kScriptMissingTail, ")がない"},
      {kLabel, "ラベル:"},
      {kDivisionByZero, "0除算エラー"},
      {kCodeOverrun, "命令がスクリプトの外にはみ出した。停止します。"},
      {kBadTarget, "ジャンプ先が命令の先頭でない。停止します。"},
      {kStringIndex, "文字列番号が範囲外"},
      {kCallOverflow, "呼び出しが10段を超えた"},
      {kBranchDepth, "分岐ブロックが10段を超えた"},
      {kTooManyBranches, "分岐が30を超えた"},
      {kBranchPreset, "分岐の指定が範囲外"},
      {kNoBranchExit, "分岐ブロックの外で分岐を抜けようとした"},
      {kExpressionTooLong, "式が長すぎる"},
      {kOperandsLeft, "命令の読み残し: "},
      {kOperandsPassed, "命令の読み過ぎ: "},
      {kLogFull, "エラーが多すぎるため以降は記録しない"},
  };
  for (const auto& [cp932, utf8] : texts) EXPECT_EQ(platform::Cp932ToUtf8(cp932), utf8);
}

}  // namespace
}  // namespace orvo::test
