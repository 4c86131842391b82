/*
 * Checks the packed-image decoder against streams written by hand, then the encoder against the
 * decoder. The hand-written streams matter because a round trip alone would still pass if both
 * sides shared a mistake. Decoding runs an LZ stage, then an optional run-length stage, then an
 * optional delta stage, as the header flags choose. Tables of cases drive the parameterized tests
 * and also supply their names. The last tests bound the size of the encoder's output and check
 * what it refuses.
 */
#include "archive/packed_image.h"

#include <gtest/gtest.h>

#include <numeric>

#include "archive/fixtures.h"

namespace orvo {
namespace {

using test::MakePackedEntry;
using Bytes = std::vector<uint8_t>;

// May stop inside the pattern: {1, 2, 3} with total 4 gives 1, 2, 3, 1. The pattern must not be
// empty, since its size is a divisor.
Bytes Repeat(const Bytes& pattern, size_t total) {
  Bytes out;
  while (out.size() < total) out.push_back(pattern[out.size() % pattern.size()]);
  return out;
}
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Iota(size_t n, uint8_t first = 0) {
  Bytes out(n);
  std::iota(out.begin(), out.end(), first);
  return out;
}

// Copies the pixels in memory order, which is B, G, R, A for an ARGB value on a little-endian
// machine; the expected bytes in the table rely on that.
Bytes PixelBytes(const platform::SoftImage& image) {
  const auto* p = reinterpret_cast<const uint8_t*>(image.pixels.data());
  return Bytes(p, p + image.pixels.size() * 4);
}

struct DecodeCase {
  const char* name;
  uint8_t flags;
  int width, height;
  Bytes packed;
  // Bytes the LZ stage yields for the run-length stage; 0 in rows without that stage. In the
  // run-length stream a control byte b below 0x80 means b + 1 literals. From 0x80 up, bits 5 and 6
  // hold the unit size - 1, and the low five bits with the next byte hold the count - 1: 0x81,
  // 0x00 is 257 one-byte units.
  uint32_t stageOneSize;
  // With the delta stage each byte is added to the same channel of the pixel before, modulo 256:
  // steps 0xFF, 0, 0, 1 after 2, 3, 4, 5 give 1, 3, 4, 6.
  Bytes expected;  // B, G, R, A bytes of the pixels
};

// Output stops when the picture is full, and an item that passes that point is no error:
// ItemMayPassTheLimit yields 19 bytes for a 4-byte picture. Run-length runs are cut to whole
// units, so in RunLengthUnit4CutThenLiteral, with 5 bytes left, one unit of 4 fits and the next
// literal fills the last byte.
class PackedDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PackedDecode, GivesTheExpectedPixels) {
  const DecodeCase& c = GetParam();
  const Bytes entry = MakePackedEntry(c.flags, c.width, c.height, c.packed, c.stageOneSize);
  platform::SoftImage image;
  std::string error;
  ASSERT_TRUE(DecodePackedImage(entry, &image, &error)) << error;
  EXPECT_EQ(image.width, c.width);
  EXPECT_EQ(image.height, c.height);
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_EQ(PixelBytes(image), c.expected);
}

const Bytes kAbcd = {'a', 'b', 'c', 'd'};

// A flag byte, read from its top bit down, covers eight items: 0 is a literal, 1 a coded item. For
// a coded byte b below 0x80, low bits 3 mean (b >> 2) + 9 literals; otherwise they are length - 2,
// and b >> 2 is distance - 1, so 0x0E copies 4 bytes from 4 back. From 0x80, two bytes hold
// distance - 1 in ten bits and length - 3 in four. From 0xC0, 14 bits hold distance - 1 and a
// third byte length - 3, except that 0xFD, 0xFE and 0xFF mean 256, 1024 and 4096.
INSTANTIATE_TEST_SUITE_P(
    Tables, PackedDecode,
    ::testing::Values(
        DecodeCase{"EightLiterals", 0, 2, 1, Concat({{0x00}, Iota(8, 1)}), 0, Iota(8, 1)},
        DecodeCase{"NewFlagByteAfterEightItems", 0, 3, 1,
                   Concat({{0x00}, Iota(8, 1), {0x00}, Iota(4, 9)}), 0, Iota(12, 1)},
        DecodeCase{"LiteralRunOfNine", 0, 3, 1, Concat({{0x80, 0x03}, Iota(9, 1), Iota(3, 10)}), 0,
                   Iota(12, 1)},
        DecodeCase{"LiteralRunOfForty", 0, 10, 1, Concat({{0x80, 0x7F}, Iota(40)}), 0, Iota(40)},
        DecodeCase{"ShortReferenceDistance4Length4",
                   0,
                   2,
                   1,
                   {0x08, 1, 2, 3, 4, 0x0E},
                   0,
                   {1, 2, 3, 4, 1, 2, 3, 4}},
        DecodeCase{"ShortReferenceDistance1Length2", 0, 1, 1, {0x40, 9, 0x00, 7}, 0, {9, 9, 9, 7}},
        DecodeCase{"MediumReferenceOverlapping",
                   0,
                   3,
                   1,
                   {0x10, 1, 2, 3, 0x80, 0x26},
                   0,
                   Repeat({1, 2, 3}, 12)},
        DecodeCase{"MediumReferenceDistance1Length18",
                   0,
                   5,
                   1,
                   {0x40, 7, 0x80, 0x0F, 9},
                   0,
                   Concat({Bytes(19, 7), {9}})},
        DecodeCase{"MediumReferenceDistance1024",
                   0,
                   258,
                   1,
                   // A period-3 pattern, then 4 bytes from 1024 back (1024 mod 3 = 1,
                   // so any other distance gives other bytes).
                   {0x18, 1, 2, 3, 0xC0, 2, 0xFE, 0xBF, 0xF1, 9},
                   0,
                   Concat({Repeat({1, 2, 3}, 1027), {1, 2, 3, 1}, {9}})},
        DecodeCase{"LongReferenceLength3", 0, 6, 1,
                   Concat({{0xC0, 0x2F}, Iota(20), {0xC0, 19, 0x00}, {99}}), 0,
                   Concat({Iota(20), {0, 1, 2}, {99}})},
        DecodeCase{"LongReferenceLength255",
                   0,
                   65,
                   1,
                   {0x08, 'a', 'b', 'c', 'd', 0xC0, 3, 252, 'e'},
                   0,
                   Concat({Repeat(kAbcd, 259), {'e'}})},
        DecodeCase{"LongReference256",
                   0,
                   65,
                   1,
                   {0x08, 'a', 'b', 'c', 'd', 0xC0, 3, 0xFD},
                   0,
                   Repeat(kAbcd, 260)},
        DecodeCase{"LongReference1024",
                   0,
                   257,
                   1,
                   {0x08, 'a', 'b', 'c', 'd', 0xC0, 3, 0xFE},
                   0,
                   Repeat(kAbcd, 1028)},
        DecodeCase{"LongReference4096",
                   0,
                   1025,
                   1,
                   {0x08, 'a', 'b', 'c', 'd', 0xC0, 3, 0xFF},
                   0,
                   Repeat(kAbcd, 4100)},
        DecodeCase{"LongReferenceDistance16384",
                   0,
                   4098,
                   1,
                   // 16388 bytes of a period-4 pattern, then 4 bytes from 16384 back.
                   {0x0F, 'a', 'b',  'c',  'd', 0xC0, 3,    0xFF, 0xC0, 3,   0xFF,
                    0xC0, 3,   0xFF, 0xC0, 3,   0xFF, 0x80, 0xFF, 0xFF, 0x01},
                   0,
                   Repeat(kAbcd, 16392)},
        DecodeCase{"ItemMayPassTheLimit", 0, 1, 1, {0x40, 5, 0x80, 0x0F}, 0, Bytes(4, 5)},
        DecodeCase{
            "RunLengthUnit1", kPackedRunLength, 2, 1, {0x00, 0x87 - 7, 7, 0xAA}, 3, Bytes(8, 0xAA)},
        DecodeCase{"RunLengthUnit4",
                   kPackedRunLength,
                   2,
                   1,
                   {0x00, 0xE0, 1, 1, 2, 3, 4},
                   6,
                   {1, 2, 3, 4, 1, 2, 3, 4}},
        DecodeCase{"RunLengthCountUsesSecondByte",
                   kPackedRunLength,
                   65,
                   1,
                   {0x00, 0x81, 0x00, 0x11, 0x02, 1, 2, 3},
                   7,
                   Concat({Bytes(257, 0x11), {1, 2, 3}})},
        DecodeCase{"RunLengthUnit3ClippedToWholeUnits",
                   kPackedRunLength,
                   2,
                   1,
                   {0x00, 0x01, 9, 9, 0xC0, 4, 1, 2, 3},
                   8,
                   {9, 9, 1, 2, 3, 1, 2, 3}},
        DecodeCase{"RunLengthUnit4CutThenLiteral",
                   kPackedRunLength,
                   2,
                   1,
                   Concat({{0x00, 0x02, 'a', 'b', 'c', 0xE0, 2, 1, 2}, {0x00, 3, 4, 0x00, 9}}),
                   12,
                   {'a', 'b', 'c', 1, 2, 3, 4, 9}},
        DecodeCase{"RunLengthLiteralClipped",
                   kPackedRunLength,
                   1,
                   1,
                   Concat({{0x80, 0x03}, {0x07}, Iota(8, 1)}),
                   9,
                   {1, 2, 3, 4}},
        DecodeCase{"DeltaPerChannel",
                   kPackedDelta,
                   3,
                   1,
                   {0x80, 0x03, 1, 2, 3, 4, 1, 1, 1, 1, 0xFF, 0, 0, 1},
                   0,
                   {1, 2, 3, 4, 2, 3, 4, 5, 1, 3, 4, 6}},
        DecodeCase{"DeltaOverFivePixels",
                   kPackedDelta,
                   5,
                   1,
                   Concat({{0x80, 0x2F}, Bytes(20, 1)}),
                   0,
                   {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}},
        DecodeCase{"AllStages",
                   kPackedRunLength | kPackedDelta,
                   3,
                   1,
                   {0x00, 0xE0, 2, 1, 1, 1, 1},
                   6,
                   {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}}),
    [](const auto& p) { return std::string(p.param.name); });

struct MalformedCase {
  const char* name;
  Bytes entry;
  // Only LargerThanTheCap sets this: its 2x1 picture needs 8 bytes against a cap of 7.
  size_t maxBytes = kMaxPackedImageBytes;
};

class PackedMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(PackedMalformed, IsRefused) {
  platform::SoftImage image;
  std::string error;
  EXPECT_FALSE(DecodePackedImage(GetParam().entry, &image, &error, GetParam().maxBytes));
  EXPECT_FALSE(error.empty());
  // A refusal must leave the image without a size, even when the bad item comes after bytes that
  // decode well.
  EXPECT_EQ(image.width, 0);
}

// Appends after MakePackedEntry has stored the packed size, so the extra bytes lie in the entry
// but outside its packed data.
Bytes WithTrailing(Bytes entry, const Bytes& extra) {
  entry.insert(entry.end(), extra.begin(), extra.end());
  return entry;
}

// The truncated rows end before an item or flag byte that the picture still needs is complete.
// DistancePastPosition uses 0x12, distance 5, with only 4 bytes written. StageOneSizeTooLarge
// claims 3 * 4 + 4097 = 4109 bytes for a 4-byte picture.
INSTANTIATE_TEST_SUITE_P(
    Tables, PackedMalformed,
    ::testing::Values(
        MalformedCase{"ShortHeader", Bytes(15, 0)},
        MalformedCase{"ThreeBytesPerPixel", MakePackedEntry(0, 1, 1, {0, 1, 2, 3}, 0, 3)},
        MalformedCase{"ZeroWidth", MakePackedEntry(0, 0, 1, {0, 1, 2, 3, 4})},
        MalformedCase{"ZeroHeight", MakePackedEntry(0, 1, 0, {0, 1, 2, 3, 4})},
        MalformedCase{"WidthOver16384", MakePackedEntry(0, 16385, 1, Bytes(100, 0))},
        MalformedCase{"LargerThanTheCap", MakePackedEntry(0, 2, 1, Concat({{0}, Iota(8)})), 7},
        MalformedCase{"PackedSizePassesTheEntry",
                      MakePackedEntry(0, 1, 1, {0, 1, 2, 3, 4}, 0, 4, 6)},
        MalformedCase{"DistanceBeforeStart", MakePackedEntry(0, 1, 1, {0x80, 0x0E})},
        MalformedCase{"DistancePastPosition", MakePackedEntry(0, 2, 1, {0x08, 1, 2, 3, 4, 0x12})},
        MalformedCase{"TruncatedLiteral", MakePackedEntry(0, 2, 1, {0x00, 1, 2, 3})},
        MalformedCase{"TruncatedFlagByte", MakePackedEntry(0, 3, 1, Concat({{0x00}, Iota(8)}))},
        MalformedCase{"TruncatedMediumReference", MakePackedEntry(0, 1, 1, {0x40, 5, 0x80})},
        MalformedCase{"TruncatedLongReference", MakePackedEntry(0, 2, 1, {0x40, 5, 0xC0, 0})},
        MalformedCase{"TruncatedLiteralRun", MakePackedEntry(0, 3, 1, {0x80, 0x07, 1, 2, 3})},
        // The bytes after the packed data would complete the picture; they
        // must not be read.
        MalformedCase{"NeverReadsPastPackedData",
                      WithTrailing(MakePackedEntry(0, 2, 1, {0x00, 1, 2, 3}), {4, 5, 6, 7, 8})},
        MalformedCase{"TruncatedRunValue",
                      MakePackedEntry(kPackedRunLength, 2, 1, {0x00, 0xE0, 2, 1}, 3)},
        MalformedCase{"RunLengthInputEndsEarly",
                      MakePackedEntry(kPackedRunLength, 2, 1, {0x00, 0x01, 1, 2}, 3)},
        MalformedCase{
            "StageOneSizeTooLarge",
            MakePackedEntry(kPackedRunLength, 1, 1, {0x00, 0x03, 1, 2, 3, 4}, 3 * 4 + 4097)},
        MalformedCase{"PackedDataTooShortForThePicture",
                      MakePackedEntry(0, 1000, 1000, {0x80, 0x00, 0x00})}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PackedDecode, DecodesTheStagesInOrderOverLongData) {
  // 300 pixels: a run-length stream of 1-byte delta steps, LZ-packed as one
  // literal run and a distance-1 back-reference chain.
  const int w = 300;
  Bytes rle = {0xE0 | 0x01, 0x2B, 1, 1, 1, 1};  // count 0x12B + 1 = 300 units of 4
  Bytes packed = Concat({{0x00}, rle});
  const Bytes entry = MakePackedEntry(kPackedRunLength | kPackedDelta, w, 1, packed,
                                      static_cast<uint32_t>(rle.size()));
  platform::SoftImage image;
  std::string error;
  ASSERT_TRUE(DecodePackedImage(entry, &image, &error)) << error;
  // Every step adds 1 to each channel, so pixel x holds x + 1 modulo 256 in all four: pixel 254 is
  // 0xFFFFFFFF, pixel 255 is 0 and pixel 299 holds 44s.
  for (int x = 0; x < w; ++x) ASSERT_EQ(image.pixels[x], 0x01010101u * ((x + 1) & 255)) << x;
}

// --- Encoder round trips ---------------------------------------------------

struct RoundTripCase {
  test::Picture picture;
  int width, height;
  int flags;  // -1: chosen per picture
  int effort;
};

// GoogleTest wants unique names of letters, digits and underscores, so flags of -1 become Auto and
// every field goes into the name, as in Solid4000x8F64E1. kNames is indexed by the Picture value
// and must keep the order of that enum.
std::string Name(const RoundTripCase& c) {
  static const char* kNames[] = {"Solid", "Gradient", "Noise", "Checker", "AlphaEdges", "Mixed"};
  std::string flags = c.flags < 0 ? "Auto" : "F" + std::to_string(c.flags);
  return std::string(kNames[static_cast<int>(c.picture)]) + std::to_string(c.width) + "x" +
         std::to_string(c.height) + flags + "E" + std::to_string(c.effort);
}

class PackedRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PackedRoundTrip, DecodesToTheSamePixels) {
  const RoundTripCase& c = GetParam();
  const platform::SoftImage image = test::MakePicture(c.picture, c.width, c.height, 7);
  Bytes entry;
  std::string error;
  ASSERT_TRUE(EncodePackedImage(image, &entry, &error, {c.effort, c.flags})) << error;
  PackedImageInfo info;
  ASSERT_TRUE(ReadPackedImageInfo(entry, &info));
  // Forced flags must be kept even where a stage makes the entry larger; with -1 the encoder
  // chooses, and the round trip alone decides.
  if (c.flags >= 0) {
    EXPECT_EQ(info.flags, c.flags);
  }
  EXPECT_EQ(info.packedSize + kPackedHeaderSize, entry.size());
  platform::SoftImage decoded;
  ASSERT_TRUE(DecodePackedImage(entry, &decoded, &error)) << error;
  ASSERT_EQ(decoded.width, c.width);
  ASSERT_EQ(decoded.height, c.height);
  EXPECT_TRUE(decoded.pixels == image.pixels);
}

std::vector<RoundTripCase> RoundTripCases() {
  std::vector<RoundTripCase> cases;
  using test::Picture;
  const Picture pictures[] = {Picture::Solid,   Picture::Gradient,   Picture::Noise,
                              Picture::Checker, Picture::AlphaEdges, Picture::Mixed};
  const std::pair<int, int> sizes[] = {{1, 1}, {3, 1}, {17, 13}, {160, 90}};
  for (Picture p : pictures)
    for (auto [w, h] : sizes)
      for (int flags : {-1, 0, 0x40, 0x80, 0xC0}) cases.push_back({p, w, h, flags, 1});
  // Effort levels, wide rows (the row above lies beyond the window) and
  // runs far longer than one back-reference.
  for (int effort : {0, 2}) cases.push_back({Picture::Mixed, 320, 200, -1, effort});
  // A row takes 5000 * 4 = 20000 bytes, more than the longest distance of 16384.
  cases.push_back({Picture::Gradient, 5000, 3, -1, 1});
  // The picture takes 4000 * 8 * 4 = 128000 bytes and one reference copies at most 4096, so at
  // least 32 items are needed.
  cases.push_back({Picture::Solid, 4000, 8, 0, 1});
  cases.push_back({Picture::Solid, 4000, 8, 0x40, 1});
  cases.push_back({Picture::Noise, 700, 30, -1, 2});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Pictures, PackedRoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& p) { return Name(p.param); });

// Uses EXPECT_TRUE because the ASSERT macros work only in functions that return void; after a
// failure the returned size means nothing.
size_t EncodedSize(const platform::SoftImage& image, int flags) {
  Bytes entry;
  std::string error;
  EXPECT_TRUE(EncodePackedImage(image, &entry, &error, {1, flags})) << error;
  return entry.size();
}

TEST(PackedEncode, UsesTheStagesWherePicturesGain) {
  const auto gradient = test::MakePicture(test::Picture::Gradient, 640, 480);
  const size_t raw = gradient.pixels.size() * 4;
  Bytes entry;
  std::string error;
  ASSERT_TRUE(EncodePackedImage(gradient, &entry, &error));
  EXPECT_TRUE(entry[2] & kPackedDelta) << "a gradient packs best as deltas";
  EXPECT_LT(entry.size(), raw / 20);
  EXPECT_LE(entry.size(), EncodedSize(gradient, 0));

  const auto solid = test::MakePicture(test::Picture::Solid, 640, 480);
  // The LZ stage alone can reach this: 1228800 bytes need 300 references of 4096, at 3 bytes each
  // plus 38 flag bytes, which is about 960 with the header and the first pixel.
  EXPECT_LT(EncodedSize(solid, -1), 1000u);

  // Noise does not compress, but the literal runs keep the overhead small.
  const auto noise = test::MakePicture(test::Picture::Noise, 256, 256);
  // The bound allows 3 percent. A run of 40 literals costs one byte and one flag bit, about 2.8
  // percent, while single literals cost a flag byte for every eight, 12.5 percent.
  EXPECT_LT(EncodedSize(noise, -1), noise.pixels.size() * 4 * 103 / 100);

  const auto mixed = test::MakePicture(test::Picture::Mixed, 1280, 720);
  EXPECT_LT(EncodedSize(mixed, -1), mixed.pixels.size() * 4 / 4);
}

TEST(PackedEncode, IsDeterministic) {
  const auto image = test::MakePicture(test::Picture::Mixed, 200, 150);
  Bytes a, b;
  std::string error;
  ASSERT_TRUE(EncodePackedImage(image, &a, &error));
  // The second call runs in the same process, so state carried over from the first would show as
  // different bytes.
  ASSERT_TRUE(EncodePackedImage(image, &b, &error));
  EXPECT_EQ(a, b);
}

TEST(PackedEncode, RefusesWhatCannotBePacked) {
  platform::SoftImage image;
  Bytes out;
  std::string error;
  EXPECT_FALSE(EncodePackedImage(image, &out, &error));
  image = test::MakePicture(test::Picture::Solid, 4, 4);
  image.pixels.pop_back();
  EXPECT_FALSE(EncodePackedImage(image, &out, &error));
  image = test::MakePicture(test::Picture::Solid, 4, 4);
  image.paletted = true;
  EXPECT_FALSE(EncodePackedImage(image, &out, &error));
  // Cleared so that the flag value 0x20 is the only reason left for the last refusal.
  image.paletted = false;
  EXPECT_FALSE(EncodePackedImage(image, &out, &error, {1, 0x20}));
}

}  // namespace
}  // namespace orvo
