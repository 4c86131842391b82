// The expression compiler: text -> token stream.
#include <gtest/gtest.h>

#include "script/compile.h"

namespace orvo {
namespace {

struct ExpressionCase {
  const char* text;
  std::vector<uint8_t> tokens;
  std::vector<std::string> messages = {};
};

class Expressions : public testing::TestWithParam<ExpressionCase> {};

TEST_P(Expressions, CompileToTokens) {
  const ExpressionCase& c = GetParam();
  std::vector<std::string> messages;
  EXPECT_EQ(CompileExpression(c.text, &messages), c.tokens) << c.text;
  EXPECT_EQ(messages, c.messages) << c.text;
}

const std::string kRange = "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8aO ";  // 変数範囲外 + blank

const ExpressionCase kExpressionCases[] = {
    {"", {255}},
    {"V1=1", {0, 1, 245, 235, 1, 255}},
    {"v1 = 1", {0, 1, 245, 235, 1, 255}},
    {"(V1=2)", {0, 1, 245, 235, 2, 255}},  // "(" is skipped, ")" ends the text
    {"V1)=2", {0, 1, 255}},
    {"255", {235, 255, 255}},
    {"256", {236, 0, 1, 255}},
    {"32767", {236, 0xFF, 0x7F, 255}},
    {"32768", {237, 0, 0x80, 0, 0, 255}},
    {"70000", {237, 0x70, 0x11, 1, 0, 255}},
    {"$FF", {235, 255, 255}},
    {"$ff", {235, 255, 255}},
    {"$7FFFFFFF", {237, 0xFF, 0xFF, 0xFF, 0x7F, 255}},
    {"$FFFFFFFF", {236, 0xFF, 0xFF, 255}},  // wraps to -1
    {"1+2-3*4/5%6", {235, 1, 238, 235, 2, 239, 235, 3, 240, 235, 4, 241, 235, 5, 244, 235, 6, 255}},
    {"[1]", {253, 235, 1, 254, 255}},
    {"V1<>2", {0, 1, 246, 235, 2, 255}},
    {"V1<=2", {0, 1, 250, 235, 2, 255}},
    {"V1=<2", {0, 1, 250, 235, 2, 255}},
    {"V1>=2", {0, 1, 248, 235, 2, 255}},
    {"V1=>2", {0, 1, 248, 235, 2, 255}},
    {"V1<2", {0, 1, 249, 235, 2, 255}},
    {"V1>2", {0, 1, 247, 235, 2, 255}},
    {"V1==2", {0, 1, 245, 245, 235, 2, 255}},
    {"V1=1&V2=2|V3=3", {0, 1, 245, 235, 1, 251, 0, 2, 245, 235, 2, 252, 0, 3, 245, 235, 3, 255}},
    {"V1=1&&V2=2||V3=3", {0, 1, 245, 235, 1, 251, 0, 2, 245, 235, 2, 252, 0, 3, 245, 235, 3, 255}},
    // Every bank at its first and last accepted number.
    {"V0 V9999", {0, 0, 0x27, 0x0F, 255}},
    {"B0 B29999", {0x27, 0x10, 0x9C, 0x3F, 255}},
    {"F0 F9999", {0x9C, 0x40, 0xC3, 0x4F, 255}},
    {"E0 E999", {0xC3, 0x50, 0xC7, 0x37, 255}},
    {"D0 D999", {0xC7, 0x38, 0xCB, 0x1F, 255}},
    {"R0 R999", {0xCB, 0x20, 0xCF, 0x07, 255}},
    {"S0 S999", {0xCF, 0x08, 0xD2, 0xEF, 255}},
    {"L0 L99", {0xD2, 0xF0, 0xD3, 0x53, 255}},
    {"G0 G99", {0xD6, 0xD8, 0xD7, 0x3B, 255}},
    {"Q1 Q1899", {0xD7, 0x3D, 0xDE, 0xA7, 255}},
    {"E", {0xC3, 0x50, 255}},  // a bank letter without digits is number 0
    // Out of range: reported and written without the bank's offset.
    {"V10000", {0x27, 0x10, 255}, {kRange + "V10000"}},
    {"L100", {0, 100, 255}, {kRange + "L100"}},
    {"Q0", {0, 0, 255}, {kRange + "Q0"}},
    {"Q1900", {0x07, 0x6C, 255}, {kRange + "Q1900"}},
    {"V123456", {0x30, 0x39, 235, 6, 255}, {kRange + "V12345"}},
    // A plain index that would read as an operator is kept inside the
    // variable tokens (an index no bank holds).
    {"V65000", {0xEA, 0xFF, 255}, {kRange + "V65000"}},
    // The text ends at "@", "!", ")" and comments; other characters are skipped.
    {"V1=1@JMP X", {0, 1, 245, 235, 1, 255}},
    {"V1=1!V2=2", {0, 1, 245, 235, 1, 255}},
    {"V1=1 ;; V2", {0, 1, 245, 235, 1, 255}},
    {"V1=1 // V2", {0, 1, 245, 235, 1, 255}},
    {"V1=1 x y", {0, 1, 245, 235, 1, 255}},
    {"V1=\x82\xa0"
     "1",
     {0, 1, 245, 235, 1, 255}},      // a double-byte character is skipped whole
    {"V1=\x83V", {0, 1, 245, 255}},  // its trail byte is no variable
};

INSTANTIATE_TEST_SUITE_P(Compiler, Expressions, testing::ValuesIn(kExpressionCases));

}  // namespace
}  // namespace orvo
