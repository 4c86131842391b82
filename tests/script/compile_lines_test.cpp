// Line forms and preprocessing: one source, every instruction it compiles to.
#include <gtest/gtest.h>

#include "script/compile_test_util.h"

namespace orvo::test {
namespace {

// CP932 spellings used below.
constexpr char kSo[] = "\x83\\";  // ソ: its second byte is "\"
constexpr char kFilledCircle[] = "\x81\x9c";
constexpr char kOpen[] = "\x81y";                 // 【
constexpr char kClose[] = "\x81z";                // 】
constexpr char kYen[] = "\x81\x8f";               // ￥
constexpr char kWideDollar3[] = "\x81\x90\x82R";  // ＄３

// The offset is left at 0 because comparing two instructions looks only at line and body; a case
// need not work out where its code lies.
Instruction I(int line, std::vector<uint8_t> body) { return {0, line, std::move(body)}; }

// These tokens read V0=V0, a condition that holds whatever V0 contains. A choice written without a
// condition gets them, while an empty "()" gives just the end token 255.
const std::vector<uint8_t> kTrue = {0, 0, 245, 0, 0, 255};
// Lines count from 0, so after a one-line source the appended line has index 1. Cases with two
// source lines spell out index 2 instead.
const Instruction kEnd1 = I(1, {31});  // the appended "@end" after one line

// The options come last so that most cases can omit them. When given, as in {2, 0}, the first
// number is the wait mode and the second the name bracket mode.
struct LineCase {
  const char* name;
  std::string source;
  std::vector<Instruction> expected;
  std::vector<std::string> strings;
  CompileOptions options = {};
};

class LineForms : public testing::TestWithParam<LineCase> {};

// A case must also compile without any message. The traced messages and the instruction listing
// appear only when a check fails.
TEST_P(LineForms, CompileToTheirInstructions) {
  const LineCase& c = GetParam();
  const Compiled out = CompileSource(c.source, c.options);
  SCOPED_TRACE(out.messages);
  EXPECT_EQ(out.instructions, c.expected) << Describe(out.instructions);
  EXPECT_EQ(out.strings, c.strings);
  EXPECT_TRUE(out.result.messages.empty());
}

// U16 operands after opcodes 1, 2, 10 and 13 are indexes into the case's strings, so U16(0) is the
// first one and 0xFFFF means there is no string. Numbers inside expressions are little-endian: 300
// is 1 * 256 + 44, written 236, 0x2C, 1. Leading spaces are dropped first and then tabs, so spaces
// after a tab belong to the text; that is why "  \t " still yields a message of one blank and not
// an empty line.
const LineCase kLineCases[] = {
    // Message lines and the automatic wait, which carries the next line's index.
    {"TextWaitMode0", "Hello\n", {I(0, Bytes({{1}, U16(0)})), I(1, {4}), kEnd1}, {"Hello"}},
    {"TextWaitMode1", "Hello\n", {I(0, Bytes({{1}, U16(0)})), I(1, {0}), kEnd1}, {"Hello"}, {1, 0}},
    {"TextWaitMode2", "Hello\n", {I(0, Bytes({{1}, U16(0)})), I(1, {0}), kEnd1}, {"Hello"}, {2, 0}},
    {"ContinuedByBackslash", "Hello\\\n", {I(0, Bytes({{1}, U16(0)})), kEnd1}, {"Hello"}},
    {"ContinuedByWideYen",
     std::string("Hello") + kYen,
     {I(0, Bytes({{1}, U16(0)})), kEnd1},
     {"Hello"}},
    {"TrailByteBackslashIsNotContinuation",
     std::string("A") + kSo,
     {I(0, Bytes({{1}, U16(0)})), I(1, {4}), kEnd1},
     {std::string("A") + kSo}},
    {"TextKeepsCaseAndInnerBlanks",
     "  \tMixed Case  ",
     {I(0, Bytes({{1}, U16(0)})), I(1, {4}), kEnd1},
     {"Mixed Case  "}},
    {"SpacesAfterTabsStay",
     "\t  Indented",
     {I(0, Bytes({{1}, U16(0)})), I(1, {4}), kEnd1},
     {"  Indented"}},
    {"DoubleSemicolonCutsText",
     "Hello ;; note",
     {I(0, Bytes({{1}, U16(0)})), I(1, {4}), kEnd1},
     {"Hello "}},
    {"DoubleSlashCutsText",
     "Hello// note",
     {I(0, Bytes({{1}, U16(0)})), I(1, {4}), kEnd1},
     {"Hello"}},
    {"UrlKeepsDoubleSlash",
     "see http://a//b",
     {I(0, Bytes({{1}, U16(0)})), I(1, {4}), kEnd1},
     {"see http://a//b"}},
    // Empty lines.
    {"EmptyLine", "\n", {I(0, {3}), kEnd1}, {}},
    {"BlankLine", "  \t ", {I(0, Bytes({{1}, U16(0)})), I(1, {4}), kEnd1}, {" "}},
    {"OnlyBlanksBeforeTabs", "  \t", {I(0, {3}), kEnd1}, {}},
    {"CommentLineIsEmpty", "\t// note", {I(0, {3}), kEnd1}, {}},
    {"EmptyAfterTextMode0",
     "Hi\n\n",
     {I(0, Bytes({{1}, U16(0)})), I(1, {4}), I(1, {3}), I(2, {31})},
     {"Hi"}},
    {"EmptyAfterTextMode2IsPageWait",
     "Hi\n\n",
     {I(0, Bytes({{1}, U16(0)})), I(1, {0}), I(1, {4}), I(2, {31})},
     {"Hi"},
     {2, 0}},
    // The other line forms.
    {"Assignment", "!V1=V2+3", {I(0, {6, 0, 1, 245, 0, 2, 238, 235, 3, 255}), kEnd1}, {}},
    {"AssignmentWithSpaces", "! V1 = 300", {I(0, {6, 0, 1, 245, 236, 0x2C, 1, 255}), kEnd1}, {}},
    {"RemarkIsUpperCased", "#note here", {I(0, Bytes({{2}, U16(0)})), kEnd1}, {"#NOTE HERE"}},
    {"SemicolonRemark", ";note", {I(0, Bytes({{2}, U16(0xFFFF)})), kEnd1}, {}},
    {"SlashRemark", "/note", {I(0, Bytes({{2}, U16(0xFFFF)})), kEnd1}, {}},
    {"Label", ":Top", {I(0, {7, 0}), kEnd1}, {}},
    {"Choice", "<Yes", {I(0, Bytes({{10}, U16(0), kTrue})), kEnd1}, {"Yes"}},
    {"ChoiceWithCondition",
     "<(V1=1)Go",
     {I(0, Bytes({{10}, U16(0), {0, 1, 245, 235, 1, 255}})), kEnd1},
     {"Go"}},
    {"ChoiceWithEmptyCondition",
     "<()Always",
     {I(0, Bytes({{10}, U16(0), {255}})), kEnd1},
     {"Always"}},
    {"ChoiceWithoutText",
     "<(V1=1)",
     {I(0, Bytes({{10}, U16(0xFFFF), {0, 1, 245, 235, 1, 255}})), kEnd1},
     {}},
    {"FilledCircleIsChoice",
     std::string(kFilledCircle) + "Yes",
     {I(0, Bytes({{10}, U16(0), kTrue})), kEnd1},
     {"Yes"}},
    {"ClickWait", "=", {I(0, {5}), kEnd1}, {}},
    {"PageWait", "\\", {I(0, {4}), kEnd1}, {}},
    {"PlayerName", ">$2", {I(0, {12, 2}), kEnd1}, {}},
    {"WidePlayerName", std::string(">") + kWideDollar3, {I(0, {12, 3}), kEnd1}, {}},
    {"SpeakerName", ">Taro", {I(0, Bytes({{13}, U16(0)})), kEnd1}, {"Taro"}},
    {"EmptySpeakerName", ">", {I(0, Bytes({{13}, U16(0)})), kEnd1}, {""}},
    {"NameAfterDollarIsSpeaker", ">$4", {I(0, Bytes({{13}, U16(0)})), kEnd1}, {"$4"}},
    // Name brackets.
    {"NameBracketMode0",
     std::string(kOpen) + "Taro" + kClose + "Hi",
     {I(0, Bytes({{1}, U16(0)})), I(1, {4}), kEnd1},
     {std::string(kOpen) + "Taro" + kClose + "Hi"}},
    {"NameBracketMode1",
     std::string(kOpen) + "Taro" + kClose + "Hi",
     {I(0, Bytes({{13}, U16(0)})), kEnd1},
     {"Taro"},
     {0, 1}},
    {"NameBracketMode1Unclosed",
     std::string(kOpen) + "Taro",
     {I(0, Bytes({{13}, U16(0)})), kEnd1},
     {"Taro"},
     {0, 1}},
    {"NameBracketMode2",
     std::string(kOpen) + "Taro" + kClose + "Hi",
     {I(0, Bytes({{13}, U16(0)})), kEnd1},
     {std::string(kOpen) + "Taro" + kClose + "Hi"},
     {0, 2}},
};

// The generator shows each case by its name instead of its position. GoogleTest requires these
// names to be unique and made of letters, digits or underscores, so a new case must follow that.
INSTANTIATE_TEST_SUITE_P(Compiler, LineForms, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& p) {
                           return std::string(p.param.name);
                         });

// "\r\n" counts as one break but "\n\r" as two, which leaves an empty line between them. A break
// at the very end opens no further line, so "a\n" is one line and "a\n\n" two.
TEST(CompilerLines, SplitAtEveryKindOfLineBreak) {
  EXPECT_EQ(SplitSourceLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitSourceLines("a\n"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(SplitSourceLines("a\n\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(SplitSourceLines("a\n\rb"), (std::vector<std::string>{"a", "", "b"}));
  // The explicit length of 6 carries the text past the NUL; built from the literal alone, the view
  // would already end there. The result shows that splitting itself stops at the NUL and drops
  // "c".
  EXPECT_EQ(SplitSourceLines(std::string_view("a\nb\0c\n", 6)),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(SplitSourceLines("").empty());
}

TEST(CompilerLines, SourceLineCountExcludesTheAppendedEnd) {
  EXPECT_EQ(CompileSource("a\nb\n").header.sourceLineCount, 2);
  EXPECT_EQ(CompileSource("a\r\nb").header.sourceLineCount, 2);
  // An empty source has no lines, so the appended END takes index 0 and is the only instruction.
  const Compiled empty = CompileSource("");
  EXPECT_EQ(empty.header.sourceLineCount, 0);
  EXPECT_EQ(empty.instructions, (std::vector<Instruction>{I(0, {31})}));
}

TEST(CompilerLines, OneMessageLineScript) {
  // The text, its wait with the index of the appended line, END, the closing 0.
  const Compiled out = CompileSource("Hi");
  // Each instruction is a two-byte line index, a length and a body: 6 bytes for the text, 4 for
  // the wait, 4 for END, then the 0, 15 in all.
  EXPECT_EQ(out.code, (std::vector<uint8_t>{0, 0, 3, 1, 0, 0, 1, 0, 1, 4, 1, 0, 1, 31, 0}));
}

// The remark is stored in upper case, but the macro's value keeps its spelling. Only the first
// "#WHO" in a line is replaced, and the match is case-sensitive: "#who" stays a remark and is
// merely upper-cased.
TEST(CompilerLines, RemarkWithBlankDefinesALocalMacro) {
  const Compiled out = CompileSource("#WHO Alice Smith\nHi #WHO, #WHO\n#who\n");
  SCOPED_TRACE(out.messages);
  EXPECT_EQ(out.strings,
            (std::vector<std::string>{"#WHO ALICE SMITH", "Hi Alice Smith, #WHO", "#WHO"}));
}

}  // namespace
}  // namespace orvo::test
