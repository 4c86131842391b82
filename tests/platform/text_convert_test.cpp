/*
 * Checks the conversions between CP932 and UTF-8 and the code point reader and writer beneath such
 * text. Valid pairs must survive the trip in both directions. Bad CP932 input still converts, with
 * U+FFFD in place of the bad bytes, while the way back gives no result and reports where it
 * failed. Most strings are spelled as byte escapes, split where a following letter would be read
 * as another hex digit.
 */
#include "platform/files/text_convert.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvo::platform {
namespace {

struct Pair {
  const char* cp932;
  const char* utf8;
};

// GoogleTest finds this by its name and prints the text in failure messages instead of the
// struct's raw bytes.
void PrintTo(const Pair& c, std::ostream* os) { *os << c.utf8; }

class BothWays : public ::testing::TestWithParam<Pair> {};

TEST_P(BothWays, ConvertsAndConvertsBack) {
  const Pair& p = GetParam();
  EXPECT_EQ(Cp932ToUtf8(p.cp932), p.utf8);
  auto back = Utf8ToCp932(p.utf8);
  // Stops here when there is no result, since the next line dereferences it.
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p.cp932);
}

INSTANTIATE_TEST_SUITE_P(Cp932, BothWays,
                         ::testing::Values(Pair{"ABC", "ABC"}, Pair{"", ""},
                                           Pair{"\\~", "\\~"},      // ASCII stays ASCII
                                           Pair{"\x82\xA0", "あ"},  // hiragana
                                           Pair{"\xB6\xC5", "ｶﾅ"},  // half-width katakana
                                           Pair{"\x83\x5C", "ソ"},  // trail byte equal to '\'
                                           Pair{"\x87\x40", "①"},   // vendor row 13
                                           Pair{"\x81\x79\x8E\x9A\x81\x7A", "【字】"}));

TEST(TextConvert, InvalidCp932BecomesReplacementCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\x82", "\xEF\xBF\xBD"},  // lead byte cut off by the end
      {"A\xFF"
       "B",
       "A\xEF\xBF\xBD"
       "B"},
      {"\x82\xA0\xFF\x82\xA0", "あ\xEF\xBF\xBDあ"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932ToUtf8(c.in), c.out);
}

TEST(TextConvert, CharactersWithoutCp932FormAreReportedWithTheirOffset) {
  // The offset counts bytes of the UTF-8 input: あ takes three, so the stray byte after it is at 3.
  // The starting 99 shows that the value was written.
  size_t bad = 99;
  EXPECT_FALSE(Utf8ToCp932("AB\xF0\x9F\x98\x80", &bad));  // an emoji
  EXPECT_EQ(bad, 2u);
  EXPECT_FALSE(Utf8ToCp932("あ\xC3", &bad));  // not UTF-8
  EXPECT_EQ(bad, 3u);
}

TEST(TextConvert, CodePointsDecodeOneAtATime) {
  struct Case {
    std::string utf8;
    std::vector<char32_t> points;  // 0: a byte that is not UTF-8
  } cases[] = {
      {"A\x7F", {U'A', 0x7F}},
      {"\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", {0xE9, 0x3042, 0x1F600}},
      {"\xC0\xAF", {0, 0}},                // overlong
      {"\xED\xA0\x80", {0, 0, 0}},         // surrogate
      {"\xF4\x90\x80\x80", {0, 0, 0, 0}},  // above U+10FFFF
      {"\xE3\x81", {0, 0}},                // cut off
      {"\x80"
       "B",
       {0, U'B'}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    size_t pos = 0;
    while (pos < c.utf8.size()) {
      char32_t point = 0;
      // A failed read must still move `pos` on by one byte, or this loop would not end; a cut-off
      // sequence of two bytes therefore gives two zeros.
      got.push_back(NextCodePoint(c.utf8, &pos, &point) ? point : 0);
    }
    EXPECT_EQ(got, c.points) << c.utf8;
    char32_t unused = 0;
    // At the end of the text the read fails and leaves `pos` where it is.
    EXPECT_FALSE(NextCodePoint(c.utf8, &pos, &unused));
    EXPECT_EQ(pos, c.utf8.size());
  }
}

TEST(TextConvert, CodePointsEncodeInTheShortestForm) {
  std::string out;
  for (char32_t point : {U'A', char32_t{0xE9}, char32_t{0x3042}, char32_t{0x1F600}})
    AppendUtf8(point, &out);
  EXPECT_EQ(out, "A\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
  AppendUtf8(0xD800, &out);
  AppendUtf8(0x110000, &out);
  // The four characters take 1 + 2 + 3 + 4 = 10 bytes; a surrogate and a value above U+10FFFF
  // append nothing.
  EXPECT_EQ(out.size(), 10u);
}

}  // namespace
}  // namespace orvo::platform
