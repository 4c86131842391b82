// The stored save formats byte for byte: values put at their offsets,
// every field read back, and files of any other size refused.
#include <gtest/gtest.h>

#include "platform/files/byte_order.h"
#include "save/save_format.h"

namespace orvo::save {
namespace {

// Checks the stored formats against numbers written out by hand. KnownGlobal and KnownSlot mark
// the ends of the stored areas; the offset tests look for those marks in the encoded bytes, and
// the read-back tests decode the same bytes and compare the fields. The offsets are not taken from
// the encoder, so a change of layout fails here even when encoder and decoder still agree with
// each other.
TEST(SaveChecksum, IsTheReflectedCrcWithoutFinalInversion) {
  const std::string text = "123456789";
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  EXPECT_EQ(Crc32(bytes), 0x2DFD2D88u);
  // No bytes give 0, so the register starts at 0 when no start is passed.
  EXPECT_EQ(Crc32({}), 0u);
}

// Eight bytes are folded at a time: every length around the steps, from
// any start, gives what one byte at a time gives.
TEST(SaveChecksum, MatchesTheByteAtATimeRegisterForEveryLengthAndStart) {
  // Forty bytes are five steps of eight, and the lengths 0 to 40 leave every remainder from 0 to
  // 7.
  std::vector<uint8_t> bytes(40);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  auto byteAtATime = [](std::span<const uint8_t> data, uint32_t reg) {
    for (uint8_t b : data) {
      reg ^= b;
      // Low bit first: the register shifts right, and the polynomial is used in its bit-reversed
      // form.
      for (int k = 0; k < 8; ++k) reg = (reg & 1) ? 0xEDB88320u ^ (reg >> 1) : reg >> 1;
    }
    return reg;
  };
  for (uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u})
    for (size_t length = 0; length <= bytes.size(); ++length)
      EXPECT_EQ(Crc32(std::span(bytes).first(length), start),
                byteAtATime(std::span(bytes).first(length), start))
          << length << " bytes from " << start;
}

// Sets the first and last element of each array, so that an area that is shifted or has the wrong
// length shows in the offset test.
GlobalData KnownGlobal() {
  GlobalData g;
  g.reserved = 0x11223344;
  g.readBits[0] = 0x01;
  g.readBits[65535] = 0x80;
  g.seenBits[0] = 0x02;
  g.seenBits[2047] = 0x40;
  g.reservedArea[0] = 0x03;
  g.reservedArea[511] = 0x30;
  g.eBits[0] = 0x04;
  // 999 = 124 * 8 + 7, so with the low bit first the last flag is the top bit of byte 124.
  g.eBits[124] = 0x80;  // E999
  g.g[0] = -2;
  g.g[99] = 0x01020304;
  g.globalB[0] = 5;
  g.globalB[9999] = 250;
  return g;
}

TEST(GlobalFile, PutsEveryFieldAtItsOffset) {
  const std::vector<uint8_t> bytes = EncodeGlobal(KnownGlobal());
  // 4 + 65536 + 2048 + 512 + 125 + 4 * 100 + 4 for the checksum + 10000 = 78629, with no padding
  // between the areas.
  ASSERT_EQ(bytes.size(), 78629u);
  EXPECT_EQ(Le32(&bytes[0]), 0x11223344u);
  EXPECT_EQ(bytes[4], 0x01);
  EXPECT_EQ(bytes[65539], 0x80);
  EXPECT_EQ(bytes[65540], 0x02);
  EXPECT_EQ(bytes[67587], 0x40);
  EXPECT_EQ(bytes[67588], 0x03);
  EXPECT_EQ(bytes[68099], 0x30);
  EXPECT_EQ(bytes[68100], 0x04);
  EXPECT_EQ(bytes[68224], 0x80);
  EXPECT_EQ(Le32(&bytes[68225]), 0xFFFFFFFEu);
  EXPECT_EQ(Le32(&bytes[68225 + 4 * 99]), 0x01020304u);
  // The checksum covers the 68625 bytes before it and is stored right behind them; the B entries
  // follow it.
  EXPECT_EQ(Le32(&bytes[68625]), Crc32(std::span(bytes).first(68625)));
  EXPECT_EQ(bytes[68629], 5);
  EXPECT_EQ(bytes[78628], 250);
}

TEST(GlobalFile, ReadsBackWhatWasWrittenAndJudgesTheChecksum) {
  const GlobalData known = KnownGlobal();
  std::vector<uint8_t> bytes = EncodeGlobal(known);
  GlobalData back;
  ASSERT_TRUE(DecodeGlobal(bytes, &back));
  EXPECT_TRUE(GlobalChecksumMatches(bytes));
  EXPECT_EQ(back.reserved, known.reserved);
  EXPECT_EQ(back.readBits, known.readBits);
  EXPECT_EQ(back.seenBits, known.seenBits);
  EXPECT_EQ(back.reservedArea, known.reservedArea);
  EXPECT_EQ(back.eBits, known.eBits);
  EXPECT_EQ(back.g, known.g);
  EXPECT_EQ(back.globalB, known.globalB);
  // B20000.. lie outside the checksum; a byte inside it breaks it.
  bytes[78000] ^= 1;
  EXPECT_TRUE(GlobalChecksumMatches(bytes));
  // Byte 100 is readBits[96], well inside the 68625 bytes the checksum covers.
  bytes[100] ^= 1;
  EXPECT_FALSE(GlobalChecksumMatches(bytes));
  bytes.pop_back();
  EXPECT_FALSE(DecodeGlobal(bytes, &back));
  EXPECT_FALSE(GlobalChecksumMatches(bytes));
}

SlotFile KnownSlot() {
  SlotFile s;
  s.header[0] = 0x07;
  s.header[32767] = 0x09;
  s.thumbnail = {0xAA112233, 0, 0, 0, 0, 0xFF445566};  // 3 x 2
  s.banks.v[0] = -1;
  s.banks.v[9999] = 0x1234;
  s.banks.b[0] = 1;
  s.banks.b[29999] = 2;
  s.banks.f[1249] = 0x80;
  s.banks.d[0] = -3;
  s.banks.r[999] = 0x0A0B0C0D;
  s.banks.l[999] = -4;
  s.banks.sAfterL[499] = 77;
  s.banks.s[0] = 5;
  s.banks.s[999] = -6;
  return s;
}

TEST(SlotFile, PutsEveryFieldAtItsOffset) {
  const std::vector<uint8_t> bytes = EncodeSlot(KnownSlot());
  const size_t thumb = 4 * 3 * 2;
  // 32768 of header and 67250 of banks make 100018; the six pixels add 24 bytes between the two.
  ASSERT_EQ(bytes.size(), 100018u + thumb);
  ASSERT_EQ(SlotFileBytes(3, 2), bytes.size());
  EXPECT_EQ(bytes[0], 0x07);
  EXPECT_EQ(bytes[32767], 0x09);
  // Pixels as bytes blue, green, red, alpha.
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 32768, bytes.begin() + 32772)),
            (std::vector<uint8_t>{0x33, 0x22, 0x11, 0xAA}));
  EXPECT_EQ(Le32(&bytes[32768 + 20]), 0xFF445566u);
  // From here the offset walks bank by bank, each step being the size of the bank just checked.
  size_t at = 32768 + thumb;
  EXPECT_EQ(Le16(&bytes[at]), 0xFFFF);
  EXPECT_EQ(Le16(&bytes[at + 2 * 9999]), 0x1234);
  at += 20000;
  EXPECT_EQ(bytes[at], 1);
  EXPECT_EQ(bytes[at + 29999], 2);
  at += 30000;
  EXPECT_EQ(bytes[at + 1249], 0x80);
  at += 1250;
  EXPECT_EQ(Le32(&bytes[at]), 0xFFFFFFFDu);
  at += 4000;
  EXPECT_EQ(Le32(&bytes[at + 4 * 999]), 0x0A0B0C0Du);
  at += 4000;
  EXPECT_EQ(Le16(&bytes[at + 2 * 999]), 0xFFFC);
  // The 1000 L values take 2 bytes each, so the 500 four-byte values behind them start 2000 bytes
  // on.
  EXPECT_EQ(Le32(&bytes[at + 2000 + 4 * 499]), 77u);
  at += 4000;
  EXPECT_EQ(Le32(&bytes[at]), 5u);
  EXPECT_EQ(Le32(&bytes[at + 4 * 999]), 0xFFFFFFFAu);
  // The S bank ends the file; the fixture finds it by counting 4000 bytes back from the end.
  EXPECT_EQ(at + 4000, bytes.size());
}

TEST(SlotFile, ReadsBackWhatWasWritten) {
  const SlotFile known = KnownSlot();
  SlotFile back;
  ASSERT_TRUE(DecodeSlot(EncodeSlot(known), 3, 2, &back));
  EXPECT_EQ(back.header, known.header);
  EXPECT_EQ(back.thumbnail, known.thumbnail);
  EXPECT_EQ(back.banks.v, known.banks.v);
  EXPECT_EQ(back.banks.b, known.banks.b);
  EXPECT_EQ(back.banks.f, known.banks.f);
  EXPECT_EQ(back.banks.d, known.banks.d);
  EXPECT_EQ(back.banks.r, known.banks.r);
  EXPECT_EQ(back.banks.l, known.banks.l);
  EXPECT_EQ(back.banks.sAfterL, known.banks.sAfterL);
  EXPECT_EQ(back.banks.s, known.banks.s);
}

struct SizeCase {
  const char* name;
  int cut;  // bytes removed (negative: added)
  int thumbWidth, thumbHeight;
};

class SlotSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SlotSizes, AnotherSizeIsRefused) {
  const SizeCase& c = GetParam();
  std::vector<uint8_t> bytes = EncodeSlot(KnownSlot());
  if (c.cut > 0) bytes.resize(bytes.size() - static_cast<size_t>(c.cut));
  if (c.cut < 0) bytes.resize(bytes.size() + static_cast<size_t>(-c.cut));
  SlotFile back;
  EXPECT_FALSE(DecodeSlot(bytes, c.thumbWidth, c.thumbHeight, &back));
}

// The file has 100042 bytes. A 2 x 3 thumbnail would need the same size as 3 x 2, so
// OtherThumbnail asks for 2 x 4, which is 32 bytes of pixels instead of 24. Empty cuts the whole
// length away.
INSTANTIATE_TEST_SUITE_P(Save, SlotSizes,
                         ::testing::Values(SizeCase{"OneShort", 1, 3, 2},
                                           SizeCase{"OneLong", -1, 3, 2},
                                           SizeCase{"OtherThumbnail", 0, 2, 3 + 1},
                                           SizeCase{"NoThumbnail", 0, 0, 0},
                                           SizeCase{"Empty", 100042, 3, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

// A side of zero or less must not enter the product: -5 * 4 pixels of 4 bytes would take 80 bytes
// off the 100018.
TEST(SlotFile, ZeroOrNegativeThumbnailSidesMeanNoThumbnail) {
  EXPECT_EQ(SlotFileBytes(0, 100), 100018u);
  EXPECT_EQ(SlotFileBytes(-5, 4), 100018u);
  SlotFile s;
  const std::vector<uint8_t> bytes = EncodeSlot(s);
  SlotFile back;
  EXPECT_TRUE(DecodeSlot(bytes, -1, 7, &back));
}

}  // namespace
}  // namespace orvo::save
