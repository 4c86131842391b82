// The CP932 helpers at their edges: lead and trail bytes, the atlas codes,
// character lengths and the case rule.
#include "platform/files/cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

// Pins down which bytes and codes the CP932 helpers accept, and how strings are measured and
// upper-cased. The byte and code predicates are checked by static_assert at their range limits, so
// they must stay constexpr and a wrong limit stops the build. The string functions are checked at
// run time on literal bytes.
static_assert(!IsCp932LeadByte(0x7F));
static_assert(!IsCp932LeadByte(0x80));
static_assert(IsCp932LeadByte(0x81));
static_assert(IsCp932LeadByte(0x9F));
static_assert(!IsCp932LeadByte(0xA0));  // half-width katakana start here, one byte each
static_assert(!IsCp932LeadByte(0xDF));
static_assert(IsCp932LeadByte(0xE0));
static_assert(IsCp932LeadByte(0xFC));
static_assert(!IsCp932LeadByte(0xFD));

TEST(Cp932Test, LeadBytesAreTheTwoRanges) {
  int leads = 0;
  for (int c = 0; c < 256; ++c) leads += IsCp932LeadByte(static_cast<uint8_t>(c)) ? 1 : 0;
  // The limits are checked above; the count of 31 + 29 = 60 rules out stray lead bytes elsewhere.
  EXPECT_EQ(leads, (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1));
}

static_assert(!IsCp932TrailByte(0x3F));
static_assert(IsCp932TrailByte(0x40));
// 0x7F is a hole inside the trail range 0x40 to 0xFC.
static_assert(!IsCp932TrailByte(0x7F));
static_assert(IsCp932TrailByte(0xFC));
static_assert(!IsCp932TrailByte(0xFD));

static_assert(IsAtlasDoubleByteCode(0x8140));
// The high byte is the lead and the low byte the trail; this code fails by its trail, and 0xA040
// below by its lead.
static_assert(!IsAtlasDoubleByteCode(0x817F));
static_assert(IsAtlasDoubleByteCode(0x9FFC));
static_assert(!IsAtlasDoubleByteCode(0xA040));
static_assert(IsAtlasDoubleByteCode(0xEFFC));
static_assert(!IsAtlasDoubleByteCode(0xF040));  // user-defined rows

struct LengthCase {
  const char* label;
  std::string text;
  size_t at;
  size_t bytes;
  uint16_t code;
};

class CharLengthTest : public ::testing::TestWithParam<LengthCase> {};

// A lead byte with nothing after it counts as one byte and is its own code, so nothing past the
// end is read.
TEST_P(CharLengthTest, TakesOneOrTwoBytes) {
  const LengthCase& c = GetParam();
  EXPECT_EQ(cp932::CharBytes(c.text, c.at), c.bytes) << c.label;
  EXPECT_EQ(cp932::CharCode(c.text, c.at), c.code) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharLengthTest,
    ::testing::Values(LengthCase{"ASCII", "ab", 0, 1, 'a'},
                      LengthCase{"double-byte", "\x82\xA0", 0, 2, 0x82A0},
                      LengthCase{"trail byte like a letter", "\x83\x41", 0, 2, 0x8341},
                      LengthCase{"half-width katakana", "\xB1", 0, 1, 0xB1},
                      LengthCase{"lead byte at the very end", "a\x82", 1, 1, 0x82}));

TEST(Cp932Test, UpperCasingLeavesDoubleByteCharactersAlone) {
  // The trail bytes 0x61 and 0x7A lie in 'a'..'z'; eight and more single
  // bytes take the word-wide path.
  EXPECT_EQ(platform::UpperCaseCp932("bg\x83\x61x\x88\x7A"
                                     "end"),
            "BG\x83\x61X\x88\x7A"
            "END");
  EXPECT_EQ(platform::UpperCaseCp932("abcdefgh\x83\x61ijklmnopq"), "ABCDEFGH\x83\x61IJKLMNOPQ");
  // These are the neighbours of the letter ranges, which an off-by-one limit would change.
  EXPECT_EQ(platform::UpperCaseCp932("az@[`{"), "AZ@[`{");
  // A lead byte without a trail stays as it is.
  EXPECT_EQ(platform::UpperCaseCp932("abc\x82"), "ABC\x82");
  EXPECT_EQ(platform::UpperCaseCp932(""), "");
}

}  // namespace
}  // namespace orvo
