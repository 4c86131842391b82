// Macros, definition files, the string pool and labels.
#include <gtest/gtest.h>

#include <cstdio>

#include "script/compile_test_util.h"

namespace orvo::test {
namespace {

using Strings = std::vector<std::string>;

TEST(CompilerMacros, GlobalDefinitionsSkipTheFirstLine) {
  const MacroTable defs = ReadGlobalDefinitions(
      "#FIRST ignored\r\n#NAME Alice Smith\r\n#TAB\tx y\r\nplain line\r\n#NOBLANK\r\n");
  EXPECT_EQ(defs.names, (Strings{"#NAME", "#TAB"}));
  EXPECT_EQ(defs.values, (Strings{"Alice Smith", "x y"}));
}

TEST(CompilerMacros, FirstOccurrenceOnlyGlobalsBeforeLocals) {
  const MacroTable defs = ReadGlobalDefinitions("_DEF\n#NAME Alice\n#A #B\n");
  const Compiled out = CompileSource("#B Bob\n#NAME and #NAME\n#A\n#name\n", {}, defs);
  SCOPED_TRACE(out.messages);
  // "#A" becomes "#B" by the global table, then "Bob" by the local one.
  EXPECT_EQ(out.strings, (Strings{"#B BOB", "Alice and #NAME", "Bob", "#NAME"}));
}

TEST(CompilerMacros, MacroCanProduceACommand) {
  const MacroTable defs = ReadGlobalDefinitions("_DEF\n#ROOM @BG room,0\n");
  const Compiled out = CompileSource("#ROOM\n", {}, defs);
  EXPECT_EQ(out.instructions[0].body, Bytes({{16, 0}, U16(0)}));
  EXPECT_EQ(out.strings, (Strings{"ROOM"}));
}

TEST(CompilerMacros, ExpansionThatKeepsGrowingIsStopped) {
  // Each definition joins the two before it, so the values grow like
  // Fibonacci numbers; the expansion stops at its limit with a message.
  std::string source = "#A000 xx\n#A001 yy\n";
  char line[64];
  for (int k = 2; k < 80; ++k) {
    std::snprintf(line, sizeof line, "#A%03d #A%03d#A%03d\n", k, k - 1, k - 2);
    source += line;
  }
  const Compiled out = CompileSource(source);
  const std::string kMacroTooLong =
      "\x83}\x83N\x83\x8d\x82\xcc\x93W\x8aJ\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xe9";
  ASSERT_FALSE(out.result.messages.empty());
  EXPECT_EQ(out.result.messages[0].text, kMacroTooLong);
  for (const std::string& t : out.strings) EXPECT_LE(t.size(), 16384u);
}

struct DefinitionCase {
  const char* name;
  const char* source;
  Strings strings;
};

class DefinitionFiles : public testing::TestWithParam<DefinitionCase> {};

TEST_P(DefinitionFiles, StoreTheirLinesAndNoCode) {
  const DefinitionCase& c = GetParam();
  const MacroTable defs = ReadGlobalDefinitions("_DEF\n#X never\n");
  const Compiled out = CompileSource(c.source, {}, defs);
  SCOPED_TRACE(out.messages);
  EXPECT_TRUE(out.result.definitionFile);
  EXPECT_EQ(out.code, std::vector<uint8_t>{0});
  EXPECT_EQ(out.strings, c.strings);
  EXPECT_TRUE(out.result.messages.empty());
}

const DefinitionCase kDefinitionCases[] = {
    {"SpriteSetLineNotStored",
     "#RULE_SPR\nabc,1\t,2 ;;c\n;skip\n\nx//y\nhttp://a//b\n#X\n",
     {"ABC,1,2 ", "X", "HTTP://A//B", "#X"}},
    {"BackgroundSet", "#RULE_BG\nroom:1\n", {"ROOM:1"}},
    {"SecondFormStored", "#RULE_SPR2\na\n", {"#RULE_SPR2", "A"}},
    {"BackgroundSecondForm", "#RULE_BG2\na\n", {"#RULE_BG2", "A"}},
    {"ClickMapOld", "#RULE_MAP_OLD\nm\n", {"#RULE_MAP_OLD", "M"}},
    {"OtherKeepsDuplicates", "#RULE_ETC\nA\na\n", {"#RULE_ETC", "A", "A"}},
    {"OtherWithCase", "#RULE_ETC2\nMixed Case\n", {"#RULE_ETC2", "Mixed Case"}},
    {"Gallery", "#RULE_VIEWER\ncg\n", {"#RULE_VIEWER", "CG"}},
    {"DictionaryStoresEmptyLines", "#RULE_DIC\na\n\nb\n", {"#RULE_DIC", "A", "", "B"}},
    {"OtherSkipsEmptyLines", "#RULE_ETC\na\n\n//x\nb\n", {"#RULE_ETC", "A", "B"}},
};

INSTANTIATE_TEST_SUITE_P(Compiler, DefinitionFiles, testing::ValuesIn(kDefinitionCases),
                         [](const testing::TestParamInfo<DefinitionCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(CompilerDefinitions, UnknownRuleHeaderCompilesAsCodeWithoutEnd) {
  // A first line beginning with "#RULE" means no appended "@end", even when
  // it is no section line.
  const Compiled out = CompileSource("#RULE_X\n");
  EXPECT_EQ(out.code, (std::vector<uint8_t>{0, 0, 3, 2, 0, 0, 0}));
}

TEST(CompilerDefinitions, SectionLineInsideAScript) {
  // The owed wait is never written; "@end" is stored as a definition line.
  const Compiled out = CompileSource("Hello\n#RULE_ETC\nx\n");
  EXPECT_FALSE(out.result.definitionFile);
  EXPECT_EQ(out.code, (std::vector<uint8_t>{0, 0, 3, 1, 0, 0, 0}));
  EXPECT_EQ(out.strings, (Strings{"Hello", "#RULE_ETC", "X", "@END"}));
}

TEST(CompilerDefinitions, StringTableStopsAt65535) {
  std::string source = "#RULE_ETC\n";
  for (int i = 0; i < 65600; ++i) source += "L\n";
  const Compiled out = CompileSource(source);
  EXPECT_EQ(out.header.stringCount, 65535);
  ASSERT_EQ(out.result.messages.size(), 1u);
  EXPECT_EQ(out.result.messages[0].text,
            "\x95\xb6\x8e\x9a\x97\xf1\x82\xaa"
            "65535\x82\xf0\x92\xb4\x82\xa6\x82\xbd");
  EXPECT_EQ(out.result.messages[0].line, 65535);
}

TEST(CompilerStringPool, CaseInsensitiveFirstSpellingKept) {
  const Compiled out = CompileSource("Hello\nHELLO\nhello\n@SE Hello\n");
  EXPECT_EQ(out.strings, (Strings{"Hello"}));
  for (const Instruction& in : out.instructions) {
    if (in.body[0] == 1 || in.body[0] == 21) {
      EXPECT_EQ(in.body, Bytes({{in.body[0]}, U16(0)}));
    }
  }
}

TEST(CompilerStringPool, TextAppendedWithoutSearchIsFoundByALaterOne) {
  // An unknown command's line is appended as it is; a name that reads the
  // same upper-cased is then found there.
  const Compiled out = CompileSource("@nope\n@SE @NOPE\n@SE @Nope\n");
  EXPECT_EQ(out.strings, (Strings{"@nope"}));
  EXPECT_EQ(out.instructions[1].body, Bytes({{21}, U16(0)}));
  EXPECT_EQ(out.instructions[2].body, Bytes({{21}, U16(0)}));
}

TEST(CompilerStringPool, DoubleByteTextIsNotCaseFolded) {
  // "ビ" is 0x83 0x72: its trail byte is "r" and must not match "R".
  const Compiled out = CompileSource("\x83r\n\x83R\n");
  EXPECT_EQ(out.strings, (Strings{"\x83r", "\x83R"}));
}

TEST(CompilerLabels, OffsetsAndNames) {
  const Compiled out = CompileSource("A\n:First\n=\n:second\n");
  SCOPED_TRACE(out.messages);
  EXPECT_EQ(out.labels, (Strings{"First", "second"}));
  // Each offset is that of the instruction after the label's own; the last
  // label points at the appended END.
  ASSERT_EQ(out.labelOffsets.size(), 2u);
  EXPECT_EQ(out.labelOffsets[0], 15);
  EXPECT_EQ(out.labelOffsets[1], 24);
  EXPECT_EQ(out.instructions.back().offset, 24u);
  EXPECT_EQ(out.instructions.back().body, std::vector<uint8_t>{31});
}

TEST(CompilerLabels, DuplicateRefersToTheFirst) {
  const Compiled out = CompileSource(":Top\n:top\n");
  EXPECT_EQ(out.labels, (Strings{"Top"}));
  EXPECT_EQ(out.MessageTexts(), (Strings{"\x8f"
                                         "d\x95\xa1\x92\xe8\x8b`top"}));  // 重複定義top
  EXPECT_EQ(out.instructions[1].body, (std::vector<uint8_t>{7, 0}));
}

TEST(CompilerLabels, At256TheLabelIsNotAdded) {
  std::string source;
  for (int i = 0; i <= 256; ++i) source += ":L" + std::to_string(i) + "\n";
  const Compiled out = CompileSource(source);
  EXPECT_EQ(out.labels.size(), 256u);
  ASSERT_EQ(out.result.messages.size(), 1u);
  EXPECT_EQ(out.result.messages[0].text,
            "\x83\x89\x83x\x83\x8b\x90\x94\x82\xaa"
            "256\x92\xb4L256");  // ラベル数が256超L256
  EXPECT_EQ(out.result.messages[0].line, 256);
  EXPECT_EQ(out.instructions[256].body, (std::vector<uint8_t>{7, 0}));
}

}  // namespace
}  // namespace orvo::test
