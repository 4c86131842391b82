// Blocks, block commands and their branch scan, with every target checked.
#include <gtest/gtest.h>

#include "script/compile_test_util.h"

namespace orvo::test {
namespace {

// One expected instruction. Its start in the code is three bytes before its body, so the next
// offset is this one plus 3 plus the body's length: a seven-byte body at 0 puts the next
// instruction at 10.
struct At {
  uint32_t offset;
  int line;
  std::vector<uint8_t> body;
};

// Compares offsets too: the targets below are offsets of these instructions.
void ExpectCode(const Compiled& out, const std::vector<At>& expected) {
  SCOPED_TRACE(out.messages);
  // Stops this helper on a wrong count, because the loop indexes both lists by the same i.
  ASSERT_EQ(out.instructions.size(), expected.size()) << Describe(out.instructions);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(out.instructions[i].offset, expected[i].offset) << "instruction " << i;
    EXPECT_EQ(out.instructions[i].line, expected[i].line) << "instruction " << i;
    EXPECT_EQ(out.instructions[i].body, expected[i].body) << "instruction " << i;
  }
}

// The condition bytes written where the source gives none, as for a bare @LOOP or a choice without
// parentheses.
const std::vector<uint8_t> kTrue = {0, 0, 245, 0, 0, 255};

// CP932 message texts.
const std::string kBadBlock =
    "\x83u\x83\x8d\x83"
    "b\x83N { } \x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2\x81"
    "B";  // ブロック { } がおかしい。
// The literals are split where a hex escape is followed by a character that is itself a hex digit,
// such as b, 1 or B. Joined together, the escape would swallow that digit.
const std::string kTooDeep =
    "\x83u\x83\x8d\x83"
    "b\x83N\x83l\x83X\x83g\x82\xaa"
    "10\x92i\x82\xf0\x92\xb4\x82\xa6\x82\xbd\x81"
    "B";  // ブロックネストが10段を超えた。

TEST(CompilerBlocks, ConditionBlock) {
  ExpectCode(CompileSource("@IF V1=1\n{\nA\n}\n"),
             {{0, 0, {29, 0, 1, 245, 235, 1, 255}},
              {10, 1, {8, 1, 34, 0}},  // kind 1, just past the "}"
              {17, 2, {1, 0, 0}},
              {23, 3, {4}},
              {27, 3, {9, 1, 17, 0}},  // the block's first instruction
              {34, 4, {31}}});
}

// The closing brace targets offset 0, the @LOOP itself, so the condition is met again on each
// round. The opening brace holds the way out: 30 + 3 + 4 = 37.
TEST(CompilerBlocks, LoopBlockJumpsBackToItsLoop) {
  ExpectCode(CompileSource("@LOOP V1<3\n{\n!V1=V1+1\n}\n"),
             {{0, 0, {41, 0, 1, 249, 235, 3, 255}},
              {10, 1, {8, 2, 37, 0}},
              {17, 2, {6, 0, 1, 245, 0, 1, 238, 235, 1, 255}},
              {30, 3, {9, 2, 0, 0}},
              {37, 4, {31}}});
}

// The second block has no command before it, yet takes kind 2 and the return target 0 from the
// loop earlier at the same depth. Only its exit is its own, 38 instead of 24.
TEST(CompilerBlocks, BareBlockKeepsTheKindOfItsDepth) {
  ExpectCode(CompileSource("@LOOP\n{\n}\n{\n}\n"), {{0, 0, Bytes({{41}, kTrue})},
                                                    {10, 1, {8, 2, 24, 0}},
                                                    {17, 2, {9, 2, 0, 0}},
                                                    {24, 3, {8, 2, 38, 0}},
                                                    {31, 4, {9, 2, 0, 0}},
                                                    {38, 5, {31}}});
}

// @LOOP has already recorded kind 2 at this depth, and @ELSE must replace it. Instruction 2 is the
// opening brace, whose second byte is the kind.
TEST(CompilerBlocks, ElseRecordsAConditionBlock) {
  const Compiled out = CompileSource("@LOOP\n@ELSE\n{\n}\n");
  EXPECT_EQ(out.instructions[2].body[1], 1);
}

// The head holds the preset, the number of choices and one target for each, then a last target for
// the closing brace, here 74. Two choices make ten body bytes, so the brace after it starts at 10
// + 13 = 23.
TEST(CompilerBlocks, SelectTargetsAreTheBranchLinesAfterTheirWaits) {
  // The wait owed by "X" carries the line of "<B", and "<B"'s target is the
  // choice instruction after it; the wait before SELECT becomes 0.
  ExpectCode(CompileSource("Which?\n@SELECT\n{\n<A\nX\n<B\nY\n}\n"),
             {{0, 0, {1, 0, 0}},
              {6, 1, {0}},
              {10, 1, {33, 0xFF, 0xFF, 2, 30, 0, 52, 0, 74, 0}},
              {23, 2, {8, 0, 81, 0}},
              {30, 3, Bytes({{10, 1, 0}, kTrue})},
              {42, 4, {1, 2, 0}},
              {48, 5, {4}},
              {52, 5, Bytes({{10, 3, 0}, kTrue})},
              {64, 6, {1, 4, 0}},
              {70, 7, {4}},
              {74, 7, {9, 0, 30, 0}},
              {81, 8, {31}}});
}

// The wait owed by the text stays at offset 6. What becomes 0 is the instruction of the empty line
// at offset 10, the one directly before @SELECT.
TEST(CompilerBlocks, SelectAfterAnEmptyLineClearsOnlyThatLine) {
  ExpectCode(CompileSource("Text\n\n@SELECT\n{\n<A\n}\n"),
             {{0, 0, {1, 0, 0}},
              {6, 1, {4}},
              {10, 1, {0}},
              {14, 2, {33, 0xFF, 0xFF, 1, 32, 0, 44, 0}},
              {25, 3, {8, 0, 51, 0}},
              {32, 4, Bytes({{10, 1, 0}, kTrue})},
              {44, 5, {9, 0, 32, 0}},
              {51, 6, {31}}});
}

// The remark separates the text from @SELECT, so the wait in instruction 1 remains 4 and is not
// cleared.
TEST(CompilerBlocks, SelectAfterARemarkKeepsTheWait) {
  const Compiled out = CompileSource("Text\n;x\n@SELECT\n{\n}\n");
  EXPECT_EQ(out.instructions[1].body, std::vector<uint8_t>{4});
}

// The preset is checked for digits, variables in either letter case, and operands that give none.
// X1 is not accepted as a variable and yields 0xFFFF, just like a missing operand.
TEST(CompilerBlocks, SelectPresets) {
  struct Case {
    const char* line;
    uint16_t preset;
  };
  // A digit operand is a Q index: 55100 + n (Q0 reads as 0 at run time).
  for (const Case& c :
       {Case{"@SELECT V5", 5}, Case{"@SELECT 3", 55103}, Case{"@SELECT 0", 55100},
        Case{"@select s7", 53007}, Case{"@SELECT", 0xFFFF}, Case{"@SELECT X1", 0xFFFF}}) {
    const Compiled out = CompileSource(std::string(c.line) + "\n{\n}\n");
    SCOPED_TRACE(c.line);
    ASSERT_FALSE(out.instructions.empty());
    // Compares only the opcode and preset; the choice count and targets behind them are covered by
    // other tests.
    EXPECT_EQ(std::vector<uint8_t>(out.instructions[0].body.begin(),
                                   out.instructions[0].body.begin() + 3),
              Bytes({{33}, U16(c.preset)}));
  }
}

// Without an operand the head holds 53006, which is 0xCF0E and is stored low byte first as 0x0E,
// 0xCF. @SELECT stores 0xFFFF in that case.
TEST(CompilerBlocks, CjmpDefaultsToS6) {
  ExpectCode(CompileSource("@CJMP\n{\n<A\n<B\n}\n"),
             {{0, 0, {52, 0x0E, 0xCF, 2, 20, 0, 32, 0, 44, 0}},
              {13, 1, {8, 0, 51, 0}},
              {20, 2, Bytes({{10, 0, 0}, kTrue})},
              {32, 3, Bytes({{10, 1, 0}, kTrue})},
              {44, 4, {9, 0, 20, 0}},
              {51, 5, {31}}});
}

TEST(CompilerBlocks, CjmpAfterATabReachesTheTableEntry) {
  const Compiled direct = CompileSource("@CJMP V3\n{\n<A\n}\n");
  const Compiled table = CompileSource("@\tCJMP V3\n{\n<A\n}\n");
  EXPECT_EQ(direct.code, table.code);
  // Skips the three bytes before the first body, leaving the opcode 52 and the variable index 3.
  EXPECT_EQ(Bytes({{52}, U16(3)}),
            std::vector<uint8_t>(direct.code.begin() + 3, direct.code.begin() + 6));
}

// The two heads differ in size, which shifts the targets. @CLICKMAP also carries a string index,
// so its choice starts at 8 + 3 + 7 = 18; @SWITCH has two bytes less and its choice starts at 16.
TEST(CompilerBlocks, ClickMapAndSwitchHeads) {
  const Compiled map = CompileSource("@CLICKMAP map1\n{\n<A\n}\n");
  EXPECT_EQ(map.instructions[0].body, (std::vector<uint8_t>{34, 0, 0, 1, 18, 0, 30, 0}));
  EXPECT_EQ(map.strings, (std::vector<std::string>{"MAP1", "A"}));
  const Compiled sw = CompileSource("@SWITCH\n{\n<(V1=1)A\n}\n");
  EXPECT_EQ(sw.instructions[0].body, (std::vector<uint8_t>{42, 1, 16, 0, 28, 0}));
}

TEST(CompilerBlocks, BranchScanCountsOnlyDirectChoices) {
  const Compiled out =
      CompileSource("@SELECT\n{\n\t<A\n@IF V1\n{\n<Inner\n}\n\n\t\t<B\n <Indented\n}\n");
  SCOPED_TRACE(out.messages);
  const std::vector<uint8_t>& head = out.instructions[0].body;
  ASSERT_EQ(head[3], 2);  // "<Inner" is one level deeper; " <" is not a choice line
  // A wait can carry the line number of the choice it stands before, so opcode 4 is passed over. A
  // line without a match gives 0, the offset of @SELECT itself, which no target here equals.
  auto offsetOfLine = [&](int line) {
    for (const Instruction& in : out.instructions) {
      if (in.line == line && in.body[0] != 4) return in.offset;
    }
    return 0u;
  };
  EXPECT_EQ(head[4] | (head[5] << 8), offsetOfLine(2));
  EXPECT_EQ(head[6] | (head[7] << 8), offsetOfLine(8));
  EXPECT_EQ(head[8] | (head[9] << 8), offsetOfLine(10));
}

TEST(CompilerBlocks, BlockCommandWithoutBlockEndsAtTheNextLine) {
  const Compiled out = CompileSource("@SWITCH\n\nText\n");
  ASSERT_GE(out.instructions.size(), 3u);
  EXPECT_EQ(out.instructions[0].body, (std::vector<uint8_t>{42, 0, 11, 0}));
  EXPECT_EQ(out.instructions[2].offset, 11u);
  EXPECT_EQ(out.instructions[2].line, 2);
}

TEST(CompilerBlocks, BlockErrors) {
  {
    const Compiled out = CompileSource("}\n");
    EXPECT_EQ(out.MessageTexts(), std::vector<std::string>{kBadBlock + "}"});
    EXPECT_EQ(out.instructions[0].body, std::vector<uint8_t>{0});
  }
  {
    const Compiled out = CompileSource("{\n");
    ASSERT_EQ(out.result.messages.size(), 1u);
    EXPECT_EQ(out.result.messages[0].text, kBadBlock + "@end");
    EXPECT_EQ(out.result.messages[0].line, 1);
  }
  {
    std::string source;
    for (int i = 0; i < 11; ++i) source += "{\n";
    for (int i = 0; i < 11; ++i) source += "}\n";
    const Compiled out = CompileSource(source);
    EXPECT_EQ(out.MessageTexts(), (std::vector<std::string>{kTooDeep + "{", kBadBlock + "}"}));
    EXPECT_EQ(out.instructions[10].body, std::vector<uint8_t>{0});
    EXPECT_EQ(out.result.messages[0].line, 10);
  }
}

}  // namespace
}  // namespace orvo::test
