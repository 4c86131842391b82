// WADY header checks: every size the header gives is held to the entry, at
// the exact boundary.
#include <gtest/gtest.h>

#include <optional>

#include "sound/wady/wady.h"
#include "wady/wady_fixtures.h"

namespace orvo {
namespace {

// Builds WADY entries whose header fields sit just inside or just outside a limit and checks
// whether the parser takes them. A case starts from a valid entry made by MakeWady; the test may
// then overwrite the stored data size or cut the entry short before calling ParseWadyHeader.
// Accepted cases compare the loop and the length in frames, and refused ones look for a part of
// the message. A separate test reads a complete header through ParseWady and checks the view of
// the coded bytes it returns.
struct HeaderCase {
  const char* name;
  test::WadyFields fields;
  // Also sets the true data size in the header, unless storedDataSize replaces it.
  size_t codedBytes = 100;
  std::optional<uint32_t> storedDataSize;           // replaces the true size in the header
  size_t entryLength = 0;                           // 0: header + coded bytes exactly
  const char* error = nullptr;                      // part of the message; nullptr: accepted
  uint32_t loopStart = 0, loopEnd = 0, frames = 0;  // frames, when accepted
};

test::WadyFields Mono(uint32_t rate = 22050) { return {.channels = 1, .rate = rate}; }
test::WadyFields Stereo(uint32_t rate = 22050) { return {.channels = 2, .rate = rate}; }
// Start and end are byte offsets into the coded data, as the header stores them, while the
// expected values in a case are frames. An end of 0 stands for the end of the data.
test::WadyFields Loop(test::WadyFields f, uint32_t start, uint32_t end) {
  f.loopStart = start;
  f.loopEnd = end;
  return f;
}

class WadyHeaderCases : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WadyHeaderCases, AcceptsOrRejects) {
  const HeaderCase& c = GetParam();
  // The coded bytes have no effect on the result, as only the header is parsed here.
  std::vector<uint8_t> entry = test::MakeWady(c.fields, std::vector<uint8_t>(c.codedBytes, 0x40));
  // Changes the header's claim alone; the number of bytes in the entry stays as built.
  if (c.storedDataSize) PutLe32(&entry[12], *c.storedDataSize);
  const uint64_t length = c.entryLength ? c.entryLength : entry.size();
  // The parser gets the entry's length apart from its bytes, so the buffer is cut to match when a
  // case asks for a shorter entry.
  if (entry.size() > length) entry.resize(length);
  WadyHeader h;
  std::string error;
  const bool ok = ParseWadyHeader(entry, length, &h, &error);
  // A refused case ends here, since the header fields are compared only after a successful parse.
  if (c.error) {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(h.loopStartFrame, c.loopStart);
  EXPECT_EQ(h.loopEndFrame, c.loopEnd);
  EXPECT_EQ(h.frames, c.frames);
}

// Limits come in pairs, the last accepted value and the first refused one. 101 claimed bytes need
// 48 + 101 = 149, one more than the 148 present, and 0xFFFFFFFF + 48 would wrap to 47 in 32 bits
// and seem to fit. Stereo offsets are rounded down to frames: 5 and 11 become 2 and 5. Offsets 4
// and 5 both become frame 2, so that loop is empty and refused even though its byte offsets
// differ. An odd data size of 101 likewise gives 50 frames.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, WadyHeaderCases,
    ::testing::Values(
        HeaderCase{"Plain", Mono(), 100, {}, 0, nullptr, 0, 100, 100},
        HeaderCase{"MonoRateAtLimit", Mono(88200), 100, {}, 0, nullptr, 0, 100, 100},
        HeaderCase{"MonoRateOneMore", Mono(88201), 100, {}, 0, "88200"},
        HeaderCase{"StereoRateAtLimit", Stereo(44100), 100, {}, 0, nullptr, 0, 50, 50},
        HeaderCase{"StereoRateOneMore", Stereo(44101), 100, {}, 0, "88200"},
        HeaderCase{"HugeRate", Stereo(0xFFFFFFFF), 100, {}, 0, "88200"},
        HeaderCase{"RateZero", Mono(0), 100, {}, 0, "rate 0"},
        HeaderCase{"NoChannels", {.channels = 0}, 100, {}, 0, "channel count 0"},
        HeaderCase{"ThreeChannels", {.channels = 3}, 99, {}, 0, "channel count 3"},
        HeaderCase{"DataOneByteShortOfTheEntry", Mono(), 100, 99, 0, nullptr, 0, 99, 99},
        HeaderCase{"DataOneByteMoreThanTheEntry", Mono(), 100, 101, 0, "passes the 148-byte"},
        HeaderCase{"HugeDataSize", Mono(), 100, 0xFFFFFFFF, 0, "passes"},
        HeaderCase{"NoData", Mono(), 0, {}, 0, "no coded samples"},
        HeaderCase{"StereoOneByte", Stereo(), 1, {}, 0, "no coded samples"},
        HeaderCase{"LoopEndAtTheDataEnd", Loop(Mono(), 0, 100), 100, {}, 0, nullptr, 0, 100, 100},
        HeaderCase{"LoopEndOneMore", Loop(Mono(), 0, 101), 100, {}, 0, "loop end 101"},
        HeaderCase{
            "LoopStartJustBeforeTheEnd", Loop(Mono(), 99, 0), 100, {}, 0, nullptr, 99, 100, 100},
        HeaderCase{"LoopStartAtTheEnd", Loop(Mono(), 100, 0), 100, {}, 0, "loop start 100"},
        HeaderCase{"LoopStartAtTheLoopEnd", Loop(Mono(), 40, 40), 100, {}, 0, "loop start 40"},
        HeaderCase{"LoopStartPastTheLoopEnd", Loop(Mono(), 60, 50), 100, {}, 0, "loop start 60"},
        HeaderCase{"LoopStartHuge", Loop(Mono(), 0xFFFFFFFF, 0), 100, {}, 0, "loop start"},
        HeaderCase{
            "StereoOddPointsTakenToFrames", Loop(Stereo(), 5, 11), 100, {}, 0, nullptr, 2, 5, 50},
        HeaderCase{"StereoLoopInsideOneFrame", Loop(Stereo(), 4, 5), 100, {}, 0, "loop start 4"},
        HeaderCase{"StereoOddDataSize", Stereo(), 101, {}, 0, nullptr, 0, 50, 50},
        HeaderCase{"EntryShorterThanTheHeader", Mono(), 0, {}, 47, "48-byte"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(WadyHeader, ReadsEveryField) {
  // The byte offsets 20 and 80 are frames 10 and 40 in stereo, the values expected below.
  test::WadyFields f = Loop(Stereo(32000), 20, 80);
  f.scale = 200;
  // A negative value and the largest positive one show that the predictors are read as signed
  // 16-bit numbers.
  f.loopLeft = -1234;
  f.loopRight = 32767;
  std::vector<uint8_t> entry = test::MakeWady(f, std::vector<uint8_t>(100, 1));
  entry.push_back(0xEE);  // bytes after the data belong to the next entry
  WadyHeader h;
  std::span<const uint8_t> coded;
  std::string error;
  ASSERT_TRUE(ParseWady(entry, &h, &coded, &error)) << error;
  EXPECT_EQ(h.scale, 200);
  EXPECT_EQ(h.channels, 2);
  EXPECT_EQ(h.rate, 32000u);
  EXPECT_EQ(h.dataSize, 100u);
  EXPECT_EQ(h.loopStartFrame, 10u);
  EXPECT_EQ(h.loopEndFrame, 40u);
  EXPECT_EQ(h.loopPredictors[0], -1234);
  EXPECT_EQ(h.loopPredictors[1], 32767);
  EXPECT_EQ(h.waveFormat.formatTag, 1);
  // 32000 frames a second at 4 bytes each, the size of a 16-bit stereo frame; blockAlign holds the
  // same 4.
  EXPECT_EQ(h.waveFormat.averageBytesPerSecond, 128000u);
  EXPECT_EQ(h.waveFormat.blockAlign, 4);
  // The span points into the entry itself and copies nothing, so the entry has to stay alive and
  // unresized while it is used.
  EXPECT_EQ(coded.data(), entry.data() + 48);
  // The length comes from the header's data size, so the extra byte at the end is left out.
  EXPECT_EQ(coded.size(), 100u);

  // One wrong letter is enough to refuse an entry that was accepted just before.
  entry[3] = 'X';
  EXPECT_FALSE(ParseWady(entry, &h, &coded, &error));
  EXPECT_NE(error.find("magic"), std::string::npos);
}

}  // namespace
}  // namespace orvo
