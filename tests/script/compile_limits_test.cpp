// The compiler's limits and the layout of a whole image.
#include <gtest/gtest.h>

#include <cstring>

#include "script/compile_test_util.h"

namespace orvo::test {
namespace {

// The messages are CP932 bytes written as escapes, so the comparison does not depend on the
// encoding this source file is saved in.
const std::string kTooLong =
    "\x83R\x83}\x83\x93\x83h\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9";  // コマンドが長すぎる
const std::string kVariableRange = "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8aO ";
// The literals are split where a following digit or letter would count as a hex digit: joined up,
// \xaa60000 would read as one oversized escape, and the C after \x83 would be swallowed the same
// way.
const std::string kCodeTooLarge =
    "\x83R\x81[\x83h\x82\xaa"
    "60000\x83o\x83"
    "C\x83g\x82\xf0\x92\xb4\x82\xa6\x82\xbd";  // コードが60000バイトを超えた
const std::string kTooManyBranches =
    "\x95\xaa\x8a\xf2\x82\xcc\x8eQ\x8f\xc6\x82\xaa"
    "100\x82\xf0\x92\xb4\x82\xa6\x82\xbd";  // 分岐の参照が100を超えた

std::string Repeat(std::string_view text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// The body adds up to 1 + 2 + 1 + 2 + 166 + 82 + 1 = 255, the largest value the single length byte
// of an instruction can hold.
TEST(CompilerLimits, InstructionOf255BytesIsKept) {
  // Opcode, V1, "=", two brackets, 83 constants of two bytes, 82 "+", the end.
  const Compiled out = CompileSource("!V1=[]" + Repeat("1+", 82) + "1\n");
  SCOPED_TRACE(out.messages);
  EXPECT_TRUE(out.result.messages.empty());
  EXPECT_EQ(out.instructions[0].body.size(), 255u);
}

// Without brackets, 84 constants and 83 plus signs give 1 + 2 + 1 + 168 + 83 + 1 = 256, one byte
// too many. The placeholder has a one-byte body, so a walk by length still passes over it and the
// next line keeps its own instruction.
TEST(CompilerLimits, LongerInstructionBecomesAPlaceholder) {
  const Compiled out = CompileSource("!V1=" + Repeat("1+", 83) + "1\n=\n");
  EXPECT_EQ(out.MessageTexts(), std::vector<std::string>{kTooLong});
  ASSERT_EQ(out.instructions.size(), 3u);
  EXPECT_EQ(out.instructions[0].body, std::vector<uint8_t>{0});
  EXPECT_EQ(out.instructions[1].body, std::vector<uint8_t>{5});
}

TEST(CompilerLimits, TooManyBranchesForOneInstruction) {
  const Compiled out = CompileSource("@SELECT\n{\n" + Repeat("<A\n", 130) + "}\n");
  EXPECT_EQ(out.MessageTexts(), (std::vector<std::string>{kTooManyBranches, kTooLong}));
  EXPECT_EQ(out.instructions[0].body, std::vector<uint8_t>{0});
}

// One reference above 100 is reported, yet the instruction is kept and its byte 3 holds 101, the
// number of choices written. The 130 choices of the test above also make it too long, which is
// what turns it into the placeholder.
TEST(CompilerLimits, AtMostOneHundredOpenBranchReferences) {
  const Compiled out = CompileSource("@SELECT\n{\n" + Repeat("<A\n", 101) + "}\n");
  EXPECT_EQ(out.MessageTexts(), std::vector<std::string>{kTooManyBranches});
  EXPECT_EQ(out.instructions[0].body[3], 101);
}

TEST(CompilerLimits, CodeStopsBeforeSixtyThousandBytes) {
  // Each "=" line is 4 bytes; the line that does not fit and the one before
  // it (to make room for END) are dropped, and the script still ends with
  // END and the closing 0.
  const Compiled out = CompileSource(Repeat("=\n", 20000) + ":After\n");
  ASSERT_EQ(out.result.messages.size(), 1u);
  EXPECT_EQ(out.result.messages[0].text, kCodeTooLarge);
  EXPECT_EQ(out.result.messages[0].line, 14999);
  // The 14998 lines that stay take 59992 bytes; END adds 4 and the closing 0 one more.
  EXPECT_EQ(out.header.codeSize, 59997u);
  EXPECT_TRUE(out.labels.empty());
  EXPECT_EQ(out.instructions.back().body, std::vector<uint8_t>{31});
  // The source has 20001 lines, numbered 0 to 20000, so END gets the next index even though the
  // code stopped much earlier.
  EXPECT_EQ(out.instructions.back().line, 20001);
}

// The sum is 14995 * 4 + 3 * 5 + 4 + 1 = 60000: END and the closing 0 count towards the limit, and
// reaching it exactly is allowed.
TEST(CompilerLimits, ScriptOfExactlySixtyThousandBytesFits) {
  const Compiled out = CompileSource(Repeat("=\n", 14995) + ":a\n:b\n:c\n");
  SCOPED_TRACE(out.messages);
  EXPECT_TRUE(out.result.messages.empty());
  EXPECT_EQ(out.header.codeSize, 60000u);
}

TEST(CompilerLimits, LineThatDoesNotFitIsTakenBackWhole) {
  // The last line that would pass the limit closes a block: its patch of the
  // "{" target is undone with it.
  const std::string source = "{\n" + Repeat("=\n", 14997) + "}\n";
  const Compiled out = CompileSource(source);
  ASSERT_EQ(out.MessageTexts(),
            (std::vector<std::string>{kCodeTooLarge,
                                      "\x83u\x83\x8d\x83"
                                      "b\x83N { } \x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2\x81"
                                      "B@end"}));
  // The operands are still zero because no target remains written, and the block is still open at
  // the appended "@end", hence the second message. The size is 7 + 14997 * 4 + 4 + 1 = 60000, so
  // no earlier line had to make room for END.
  EXPECT_EQ(out.instructions[0].body, (std::vector<uint8_t>{8, 0, 0, 0}));
  EXPECT_EQ(out.header.codeSize, 60000u);
}

TEST(CompilerLimits, VariableRangeMessagesCarryTheirLine) {
  const Compiled out = CompileSource("=\n!V10000=Q1900\n");
  ASSERT_EQ(out.result.messages.size(), 2u);
  EXPECT_EQ(out.result.messages[0].text, kVariableRange + "V10000");
  EXPECT_EQ(out.result.messages[1].text, kVariableRange + "Q1900");
  EXPECT_EQ(out.result.messages[1].line, 1);
  EXPECT_EQ(FormatCompileMessage("START.S", out.result.messages[1]),
            "START.S(2):(COMPILE) " + kVariableRange + "Q1900");
}

TEST(CompilerLimits, LongIfChainIsCut) {
  const Compiled out = CompileSource("@IF V1=1 " + Repeat("@IF V1=1 ", 70) + "@END\n");
  EXPECT_EQ(out.MessageTexts(), std::vector<std::string>{kTooLong});
  // The single source line holds 71 conditions, of which 65 instructions remain; the added 1 is
  // the appended END.
  EXPECT_EQ(out.instructions.size(), 65u + 1u);
}

// The bytes are copied because an offset into the vector need not be aligned for a uint32_t.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

TEST(CompilerImage, HeaderCodeLabelsStringsInOrder) {
  const Compiled out = CompileSource(":Start\nHi\n:End2\n");
  const std::vector<uint8_t>& image = out.result.image;
  // Code: label (5), text (6), wait (4), label (5), END (4), closing 0.
  const std::vector<uint8_t> code = {0, 0, 2, 7, 0, 1, 0, 3, 1, 0, 0,  2, 0,
                                     1, 4, 2, 0, 2, 7, 1, 3, 0, 1, 31, 0};
  const std::string tail = std::string("Hi") + '\0' + "Start" + '\0' + "End2" + '\0';
  ASSERT_EQ(image.size(), 16 + code.size() + 4 + tail.size());
  EXPECT_EQ(Le32(image, 0), image.size() - 16);
  EXPECT_EQ(Le32(image, 4), code.size());
  EXPECT_EQ(Le16(image, 8), 1);   // strings
  EXPECT_EQ(Le16(image, 10), 2);  // labels
  EXPECT_EQ(Le16(image, 12), 3);  // source lines
  EXPECT_EQ(Le16(image, 14), 0);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 16, image.begin() + 16 + code.size()), code);
  // Label offsets count from the start of the code and point past the label's own instruction: 5
  // for the first, 5 + 6 + 4 + 5 = 20 for the second.
  EXPECT_EQ(Le16(image, 16 + code.size()), 5);
  EXPECT_EQ(Le16(image, 18 + code.size()), 20);
  EXPECT_EQ(std::string(image.begin() + 20 + code.size(), image.end()), tail);
}

// The code is the closing 0 alone, so with no label table in between the strings begin at 16 + 1 =
// 17.
TEST(CompilerImage, WithoutLabelsStringsFollowTheCode) {
  const Compiled out = CompileSource("#RULE_ETC\na\n");
  const std::vector<uint8_t>& image = out.result.image;
  const std::string tail = std::string("#RULE_ETC") + '\0' + "A" + '\0';
  ASSERT_EQ(image.size(), 17 + tail.size());
  EXPECT_EQ(Le32(image, 4), 1u);
  EXPECT_EQ(image[16], 0);
  EXPECT_EQ(std::string(image.begin() + 17, image.end()), tail);
}

}  // namespace
}  // namespace orvo::test
