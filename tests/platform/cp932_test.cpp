// The CP932 lead-byte ranges at their edges.
#include "platform/files/cp932.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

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
  EXPECT_EQ(leads, (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1));
}

}  // namespace
}  // namespace orvo
