#include "platform/files/text_convert.h"

#include <gtest/gtest.h>

namespace orvo::platform {
namespace {

struct Pair {
  const char* cp932;
  const char* utf8;
};

void PrintTo(const Pair& c, std::ostream* os) { *os << c.utf8; }

class BothWays : public ::testing::TestWithParam<Pair> {};

TEST_P(BothWays, ConvertsAndConvertsBack) {
  const Pair& p = GetParam();
  EXPECT_EQ(Cp932ToUtf8(p.cp932), p.utf8);
  auto back = Utf8ToCp932(p.utf8);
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
  size_t bad = 99;
  EXPECT_FALSE(Utf8ToCp932("AB\xF0\x9F\x98\x80", &bad));  // an emoji
  EXPECT_EQ(bad, 2u);
  EXPECT_FALSE(Utf8ToCp932("あ\xC3", &bad));  // not UTF-8
  EXPECT_EQ(bad, 3u);
}

}  // namespace
}  // namespace orvo::platform
