// Laying out message lines: line-start rules, indentation, automatic line
// breaks, ruby, the size modes and name substitution.
#include "graphics/layers.h"
#include "text_fixture.h"

namespace orvo {
namespace {

using test::Sj;

// The positions expected below rest on a unit of 12 pixels: a full-width character takes two
// units, a line holds 40, lines stand 30 apart and plain text sits 12 below the top of its line.
class Layout : public test::TextTest {};

// n full-width characters that may all begin a line.
std::string Kanji(int n) {
  // Each character adds two bytes and two units of width, so Kanji(20) fills a line exactly.
  std::string out;
  for (int i = 0; i < n; ++i) out += Sj("字");
  return out;
}

// Class 0 may begin a line. A code is the lead byte followed by the trail byte, and neighbours can
// differ: the opening bracket 0x8175 is in class 0, the closing one 0x8176 in class 2.
TEST_F(Layout, LineStartClasses) {
  EXPECT_EQ(LineStartClass(0x8142), 2);  // 。
  EXPECT_EQ(LineStartClass(0x8176), 2);  // 」
  EXPECT_EQ(LineStartClass(0x8163), 3);  // …
  EXPECT_EQ(LineStartClass(0x815B), 3);  // ー
  EXPECT_EQ(LineStartClass(0x82C1), 1);  // っ
  EXPECT_EQ(LineStartClass(0x8158), 1);  // 々
  EXPECT_EQ(LineStartClass(0x8175), 0);  // 「
  EXPECT_EQ(LineStartClass(0x82A0), 0);  // あ
  EXPECT_EQ(LineStartClass('.'), 0);
}

// The indent takes columns 0 and 1, so nineteen characters fill columns 2 to 39 and the twentieth
// would start at 40.
TEST_F(Layout, IndentedLineOfTwentyOneBreaksAfterNineteen) {
  Config.indentLines = 1;
  ShowMessage(Kanji(21), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 21u);
  EXPECT_EQ(glyphs[0]->x, 2 * 24 / 2);  // column 2
  EXPECT_EQ(glyphs[18]->line, 0);
  EXPECT_EQ(glyphs[18]->x, 38 * 24 / 2);
  EXPECT_EQ(glyphs[19]->line, 1);
  EXPECT_EQ(glyphs[19]->x, 2 * 24 / 2);  // the continuation is indented too
  EXPECT_EQ(glyphs[19]->y, 30 + 12);
  // The row is not the line number: the second line has row 2, while ruby over the first line has
  // row 0.
  EXPECT_EQ(glyphs[19]->row, 2);
}

// The bracket fills the two columns of the indent, so the text after it lines up with indented
// lines.
TEST_F(Layout, OpeningBracketStaysAtColumnZeroUnderIndent) {
  Config.indentLines = 1;
  ShowMessage(Sj("「あ"), 0xFFFFFF);
  EXPECT_EQ(Glyphs()[0]->x, 0);
  EXPECT_EQ(Glyphs()[1]->x, 24);
}

// Twenty characters use all 40 units, and the bracket is still set at column 40 because nothing
// follows it. With text after it, the next test expects a break instead.
TEST_F(Layout, ClosingBracketHangsAtTheEndOfTheLine) {
  ShowMessage(Kanji(20) + Sj("」"), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 21u);
  EXPECT_EQ(glyphs[20]->line, 0);
  EXPECT_EQ(glyphs[20]->x, 40 * 24 / 2);
}

TEST_F(Layout, CharacterBeforeAForbiddenStartMovesWithIt) {
  // The twentieth character would end the line and 」 begin the next: both
  // go to the next line.
  ShowMessage(Kanji(20) + Sj("」あ"), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 22u);
  EXPECT_EQ(glyphs[18]->line, 0);
  EXPECT_EQ(glyphs[19]->line, 1);
  EXPECT_EQ(glyphs[19]->x, 0);
  EXPECT_EQ(glyphs[20]->line, 1);
}

TEST_F(Layout, LineMarksAndHalfWidthText) {
  // The doubled backslash puts a backslash and a letter into the message; both \n and \N end the
  // line, and PageText gives them back as real newlines.
  ShowMessage("ab\\n" + Sj("あ") + "\\Nc", 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[1]->x, 12);  // a half-width character takes one unit
  EXPECT_EQ(glyphs[2]->line, 1);
  EXPECT_EQ(glyphs[2]->x, 0);
  EXPECT_EQ(glyphs[3]->line, 2);
  EXPECT_EQ(PageText(), "ab\n" + Sj("あ") + "\nc");
}

TEST_F(Layout, HiraganaShareTheirImagesAndBadCodesMakeNoItem) {
  // 0xFD starts no Shift-JIS character, 0x30 cannot be a trail byte and 0x01 is a control code, so
  // only two items remain. The kind of あ depends on its code alone, 0x82A0 - 0x829F = 1 past
  // FirstHiragana, while 字 has the general kind.
  ShowMessage(Sj("あ字") + "\xFD" + "\x9F\x30" + "\x01", 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0]->kind, PageItemKind::FirstHiragana + (0x82A0 - 0x829F));
  EXPECT_EQ(glyphs[1]->kind, PageItemKind::Glyph);
}

TEST_F(Layout, OverfullPageSetsItsFlag) {
  ShowMessage("a\\nb\\nc\\nd", 0xFFFFFF);
  EXPECT_TRUE(MessagePage.overfull);  // the fourth row reaches rows per page
  // Without closing the page the next message would be added below the four rows already there,
  // and the flag could not be seen to clear.
  CloseMessagePage();
  ShowMessage("a\\nb", 0xFFFFFF);
  EXPECT_FALSE(MessagePage.overfull);
}

TEST_F(Layout, MessagesOfOnePageFollowEachOther) {
  ShowMessage(Sj("あ"), 0xFFFFFF);
  ShowMessage(Sj("い"), 0xFFFFFF);
  ASSERT_EQ(MessagePage.lines.size(), 2u);
  EXPECT_EQ(Glyphs()[1]->line, 1);
  EXPECT_EQ(MessageState.typing, 1);
  // An empty message adds nothing, no blank row either.
  ShowMessage("", 0xFFFFFF);
  ShowMessage(Sj("う"), 0xFFFFFF);
  EXPECT_EQ(Glyphs()[2]->line, 2);
}

TEST_F(Layout, RubyStandsOverTheTextThatFollows) {
  ShowMessage("[~" + Sj("かんじ") + "]" + Sj("漢字"), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 5u);
  // The ruby items come before their base in the page, 10 pixels apart and 7 above the line's own
  // top. They count as glyphs but are left out of PageText.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(glyphs[static_cast<size_t>(i)]->ruby);
    EXPECT_EQ(glyphs[static_cast<size_t>(i)]->size, 8);  // ruby size x 4 / 5
    EXPECT_EQ(glyphs[static_cast<size_t>(i)]->x, 10 * i);
    EXPECT_EQ(glyphs[static_cast<size_t>(i)]->y, -7 + 12);
    EXPECT_EQ(glyphs[static_cast<size_t>(i)]->row, 0);
  }
  EXPECT_EQ(glyphs[3]->x, 0);
  EXPECT_EQ(glyphs[4]->x, 24);
  EXPECT_EQ(PageText(), Sj("漢字"));
}

struct RubyEndCase {
  const char* name;
  int before;  // full-width characters ahead of the ruby on its line
  int line;    // where the ruby and its base stand
};

class RubyAtTheLineEnd : public test::TextTest,
                         public ::testing::WithParamInterface<RubyEndCase> {};

// A ruby stands over its base even where the base starts the next line.
TEST_P(RubyAtTheLineEnd, GoesWithItsBase) {
  // For a line with n characters ahead, items n to n + 2 are the ruby and n + 3 and n + 4 the two
  // base characters.
  const RubyEndCase& c = GetParam();
  ShowMessage(Kanji(c.before) + "[~" + Sj("かんじ") + "]" + Sj("漢字"), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), static_cast<size_t>(c.before) + 5);
  const PageItem& base = *glyphs[static_cast<size_t>(c.before) + 3];
  const PageItem& second = *glyphs[static_cast<size_t>(c.before) + 4];
  EXPECT_EQ(base.line, c.line);
  EXPECT_EQ(second.line, c.line);
  for (int k = 0; k < 3; ++k) {
    const PageItem& ruby = *glyphs[static_cast<size_t>(c.before + k)];
    ASSERT_TRUE(ruby.ruby);
    EXPECT_EQ(ruby.line, c.line) << k;
    EXPECT_EQ(ruby.x, base.x + 10 * k) << k;
    EXPECT_EQ(ruby.y, c.line * 30 - 7 + 12) << k;
  }
}

// With 18 ahead the base takes columns 36 and 38 and fits. With 19 its second character would
// start at 40, so both characters and the ruby go down together. With 20 there is no room for the
// first either.
INSTANTIATE_TEST_SUITE_P(Layout, RubyAtTheLineEnd,
                         ::testing::Values(RubyEndCase{"Fits", 18, 0},
                                           RubyEndCase{"BaseWouldSplit", 19, 1},
                                           RubyEndCase{"LineIsFull", 20, 1}),
                         [](const auto& test) { return test.param.name; });

TEST_F(Layout, RubySkipsSpacesAndFollowsTheIndent) {
  Config.indentLines = 1;
  ShowMessage("[~" + Sj("か　ん") + "]" + Sj("漢"), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0]->x, 24);              // column 2
  // The full-width space makes no item but keeps its place of 10 pixels, so ん stands 20 to the
  // right of か.
  EXPECT_EQ(glyphs[1]->x, 24 + 5 * 4);      // ん at byte index 5
  EXPECT_EQ(glyphs[0]->colour, 0xFFFFFFu);  // the normal text colour
}

TEST_F(Layout, SizeModesPlaceLargeGlyphsAndWidenTheColumn) {
  ShowMessage("[F 2]" + Sj("大") + "[F 0]" + Sj("小"), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0]->size, 16);     // font size x 2
  EXPECT_EQ(glyphs[0]->y, -12 + 12);  // - font size x 3 / 2
  EXPECT_EQ(glyphs[0]->fadeStep, 10);
  // The large glyph takes its own two units and two more, so the next one starts at 48 pixels.
  EXPECT_EQ(glyphs[1]->x, (2 + 2) * 12);  // two extra units
  EXPECT_EQ(glyphs[1]->size, 0);
}

// Size tags scale the message font size as the atlas has it, the
// configured size with FONT_ADJ added (8 + 2 here).
TEST_F(Layout, SizeTagsFollowTheAdjustedFontSize) {
  GlyphService.geometry = nullptr;
  Registry.messageFontSize = 10;
  ShowMessage("[F 2]" + Sj("大") + "[F 1]" + Sj("中"), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0]->size, 20);
  EXPECT_EQ(glyphs[0]->y, -15 + 12);
  // Integer division after the product: 50 / 3 gives 16.
  EXPECT_EQ(glyphs[1]->size, 10 * 5 / 3);
}

struct BreakCase {
  const char* name;
  const char* line;
  bool indent;
  const char* expected;
};

class AutoBreak : public test::TextTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(AutoBreak, InsertsLineMarks) {
  const BreakCase& c = GetParam();
  // The limit of 5 counts full-width characters, so ten half-width ones fill the same line.
  EXPECT_EQ(BreakLineAutomatically(Sj(c.line), c.indent, 5), Sj(c.expected));
}

// In the walk back, あいうえ」 fills the line and the second 」 may not begin the next; neither may the
// first, so the break goes before え. In the mixed text あいう and eabc make 6 + 4 = 10 half widths,
// and the stop takes c down with it. The indent uses the room of one character and leaves four.
INSTANTIATE_TEST_SUITE_P(
    Lines, AutoBreak,
    ::testing::Values(
        BreakCase{"Fits", "あいうえお", false, "あいうえお"},
        BreakCase{"Overflows", "あいうえおかきく", false, "あいうえお\\nかきく"},
        BreakCase{"TwiceOver", "あいうえおかきくけこさ", false, "あいうえお\\nかきくけこ\\nさ"},
        BreakCase{"ForbiddenStartTakesTheCharacterBefore", "あいうえお、か", false,
                  "あいうえ\\nお、か"},
        BreakCase{"ForbiddenRunWalksBack", "あいうえ」」か", false, "あいう\\nえ」」か"},
        BreakCase{"TagsTakeNoRoom", "[C F00]あいうえおか", false, "[C F00]あいうえお\\nか"},
        BreakCase{"IndentStartsAtTwo", "あいうえおか", true, "あいうえ\\nおか"},
        BreakCase{"NoLineStartsWithAStopAfterHalfWidthText", "abcdefghij。", false,
                  "abcdefghi\\nj。"},
        BreakCase{"StopAfterMixedText", "あいうeabc。", false, "あいうeab\\nc。"},
        BreakCase{"LineMarkRestartsTheWidth", "あいう\\nあいうえお", false, "あいう\\nあいうえお"}),
    [](const auto& test) { return test.param.name; });

TEST_F(Layout, NarrowingFaceShortensTheLinesAndMovesTheText) {
  Config.face.narrowsText = 1;
  FaceLayer.layerCount = 1;
  FaceLayer.width = 100;
  FaceLayer.messageLineLength = 3;
  // Three characters fit beside the face; the fourth wraps and starts at the same shifted left
  // edge of 100.
  ShowMessage(Kanji(4), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphs[0]->x, 100);
  EXPECT_EQ(glyphs[3]->line, 1);
  EXPECT_EQ(glyphs[3]->x, 100);
}

TEST_F(Layout, AutomaticLineBreakingBreaksBeforeLayout) {
  Config.autoLineBreak = 1;
  SystemFlags[S::charsPerLine] = 5;
  // The comma would be the sixth character, so お goes down with it, as in the AutoBreak cases. The
  // inserted mark makes no glyph.
  ShowMessage(Sj("あいうえお、か"), 0xFFFFFF);
  const auto glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 7u);
  EXPECT_EQ(glyphs[3]->line, 0);
  EXPECT_EQ(glyphs[4]->line, 1);
}

TEST_F(Layout, NamesAreSubstitutedAndStayLiteral) {
  // Full-width and plain marks are both replaced. Brackets inside a name become full-width, so a
  // name cannot act as a tag, and $4 stays because the names end at index 3.
  Registry.names = {Sj("遥"), "[BG X]", "", ""};
  EXPECT_EQ(SubstituteNames(Sj("＄０と$0、$1$4")),
            Sj("遥と遥、") + Sj("［") + "BG X" + Sj("］") + "$4");
  // A trail byte that looks like "$" is part of its character.
  EXPECT_EQ(SubstituteNames("\x81\x24"
                            "0"),
            "\x81\x24"
            "0");
}

TEST_F(Layout, AutoCountdownFollowsTheLengthOfEachLine) {
  MessageState.autoMode = 3;
  ShowMessage(std::string(30, 'a'), 0xFFFFFF);
  // The division drops the remainder: 30 letters give (2 + 5) * 4 = 28.
  EXPECT_EQ(MessageState.autoCountdown, (30 / 15 + 5) * 4);
  // With the page auto wait the length adds up instead.
  Config.textWaitMode = 1;
  MessageState.autoCountdown = 0;
  ShowMessage(std::string(10, 'b'), 0xFFFFFF);
  EXPECT_EQ(MessageState.autoCountdown, 0);
  // Only the 10 letters shown in this mode are counted, not the 30 before them.
  EXPECT_EQ(MessagePage.lengthSinceWait, 10);
}

TEST_F(Layout, ForcedAutoModeStartsWithANewMessage) {
  SystemFlags[S::forcedAutoMode] = 7;
  ShowMessage("a", 0xFFFFFF);
  EXPECT_EQ(MessageState.autoMode, 7);
}

TEST_F(Layout, AMessageOpensAHiddenWindowAtOnce) {
  SystemFlags[S::messageWindowShown] = 0;
  ShowMessage("a", 0xFFFFFF);
  EXPECT_EQ(SystemFlags[S::messageWindowShown], 1);
  EXPECT_EQ(MessageWindow.animating, 0);
}

TEST_F(Layout, APageNeverHoldsMoreThanItsItems) {
  std::string soup;
  // Each round asks for two items, a mark and a glyph, 6000 in all; the page stops at its limit
  // and drops the rest.
  for (int i = 0; i < 3000; ++i) soup += "[|]a";
  ShowMessage(soup, 0xFFFFFF);
  EXPECT_EQ(MessagePage.count, kMaxPageItems);
}

}  // namespace
}  // namespace orvo
