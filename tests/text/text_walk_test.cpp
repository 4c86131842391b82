// The text library's two ways of walking CP932 text, the draw helpers' one
// character at a time and the message layout's byte offsets, agree on every
// character, a lead byte at the very end of the text included.
#include "text/text_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp932_chars.h"

namespace orvo {
namespace {

struct Step {
  size_t at;
  uint16_t code;
  int units;
  bool operator==(const Step&) const = default;
};

std::vector<Step> ByCharacter(std::string_view text) {
  std::vector<Step> steps;
  size_t pos = 0;
  TextChar c;
  for (size_t at = pos; NextTextChar(text, &pos, &c); at = pos)
    steps.push_back({at, c.code, c.units});
  return steps;
}

std::vector<Step> ByOffset(std::string_view text) {
  std::vector<Step> steps;
  for (size_t i = 0; i < text.size(); i += cp932::CharBytes(text, i))
    steps.push_back({i, cp932::CharCode(text, i), static_cast<int>(cp932::CharBytes(text, i))});
  return steps;
}

class TextWalkTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TextWalkTest, BothWalkersSeeTheSameCharacters) {
  const std::string& text = GetParam();
  EXPECT_EQ(ByCharacter(text), ByOffset(text));
}

INSTANTIATE_TEST_SUITE_P(Texts, TextWalkTest,
                         ::testing::Values(std::string(), std::string("abc"),
                                           std::string("\x82\xA0\x83\x41z"),
                                           std::string("a\x82"),         // lead byte at the end
                                           std::string("\x82\xA0\x88"),  // after a double-byte one
                                           std::string("\x82")));

TEST(TextWalkTest, ALeadByteAtTheEndIsOneHalfWidthCharacter) {
  const std::vector<Step> steps = ByCharacter("a\x82");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1], (Step{1, 0x82, 1}));
}

}  // namespace
}  // namespace orvo
