// Scripts loaded from a script archive written in the test, through the real
// loader: calls and returns across scripts with the catalog's line bases.
#include "archive/packer.h"
#include "platform/files/files.h"
#include "script/interpreter_asm.h"
#include "support/test_support.h"

namespace orvo::test {
namespace {

Expr Set(int32_t var, int32_t value) { return Expr().Var(var).Tok(T::Eq).Num(value); }

class ArchiveScripts : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    ScriptUpcalls.loadScript = nullptr;
    dir_ = ScratchDir();
    platform::SetGameFolder(dir_);
  }
  // Plain script archive: "OV" 'N' '0', u16 S, u16 N, 8 zero bytes, then N
  // entries of S bytes (name, i32 line base, u32 length, u32 offset).
  void Pack(const std::vector<std::pair<std::string, Assembler>>& scripts,
            const std::vector<int32_t>& lineBases = {}) {
    std::vector<PackEntry> entries;
    for (size_t i = 0; i < scripts.size(); ++i) {
      PackEntry e;
      e.name = scripts[i].first;
      e.data = scripts[i].second.Image();
      if (i < lineBases.size()) e.readFlagBase = lineBases[i];
      entries.push_back(std::move(e));
    }
    std::string error;
    const bool written = lineBases.empty()
                             ? WriteScriptArchive(dir_ / "ov_scr.ovd", entries, &error)
                             : WriteArchive(dir_ / "ov_scr.ovd", 'N', '0', 12, entries, &error);
    ASSERT_TRUE(written) << error;
    ASSERT_TRUE(LoadCatalogs());
  }
  std::filesystem::path dir_;
};

TEST_F(ArchiveScripts, CallAndReturnAcrossScripts) {
  Assembler main;
  main.Message("hello");  // line 0
  main.Call("sub:in");    // line 1
  main.Message("back");   // line 2
  main.Stop();
  Assembler sub;
  sub.Assign(Set(V(1), 1));
  sub.Label("IN");
  sub.Message("inside");  // line 2 of SUB
  sub.End();
  Pack({{"MAIN", main}, {"SUB", sub}});
  ASSERT_TRUE(StartScript("main"));
  EXPECT_EQ(MainScriptName(), "MAIN");
  EXPECT_EQ(Interpreter.lineBase, 0);
  EXPECT_EQ(RunUntilStop(), 4);  // message, call, message, return
  EXPECT_EQ(CallDepth(), 0);
  EXPECT_EQ(MainScriptName(), "MAIN");
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 0);
  // MAIN's lines are bits 0.., SUB's follow MAIN's four source lines.
  const auto& bits = ReadMessageBits();
  EXPECT_TRUE(TestBit(bits.data(), 0));
  EXPECT_TRUE(TestBit(bits.data(), 2));
  EXPECT_TRUE(TestBit(bits.data(), 4 + 2));
  EXPECT_FALSE(TestBit(bits.data(), 1));
  EXPECT_TRUE(ScriptErrors().empty());
}

TEST_F(ArchiveScripts, NegativeLineBaseLeavesTheReadBitsAlone) {
  Assembler main;
  main.Message("seen");
  main.Stop();
  Pack({{"MAIN", main}}, {-1});
  ASSERT_TRUE(StartScript("MAIN"));
  EXPECT_EQ(Interpreter.lineBase, -1);
  RunUntilStop();
  EXPECT_EQ(SystemFlags[S::lastLineRead], 1);
  for (uint8_t byte : ReadMessageBits()) ASSERT_EQ(byte, 0);
}

TEST_F(ArchiveScripts, MissingScriptLeavesTheRunningOneInPlace) {
  Assembler main;
  main.Jmp("ELSEWHERE");
  main.Assign(Set(V(1), 1));
  main.Stop();
  Pack({{"MAIN", main}});
  ASSERT_TRUE(StartScript("MAIN"));
  RunUntilStop();
  EXPECT_EQ(Var(V(1)), 1);
  EXPECT_EQ(MainScriptName(), "MAIN");
  EXPECT_TRUE(Reported(ScriptMessage::kScriptMissingHead));
}

}  // namespace
}  // namespace orvo::test
