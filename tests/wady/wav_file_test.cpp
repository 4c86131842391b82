// WAV files: what the reader takes, what it refuses, and the loop chunk.
#include "sound/wady/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/files/byte_order.h"

namespace orvo {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes one RIFF chunk: the four id bytes, the body size in little-endian, the body, then a zero
// byte if the body is odd. The stored size leaves that pad out, so a 3-byte body says 3 but takes
// 12 bytes in all.
void Append(Bytes* out, const char* id, const Bytes& body) {
  out->insert(out->end(), id, id + 4);
  const size_t at = out->size();
  out->resize(at + 4);
  PutLe32(out->data() + at, static_cast<uint32_t>(body.size()));
  out->insert(out->end(), body.begin(), body.end());
  if (body.size() & 1) out->push_back(0);
}

// The block align is passed in rather than worked out from channels and bits, so a case can make
// them disagree.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align) {
  Bytes b(16);
  PutLe16(&b[0], tag);
  PutLe16(&b[2], channels);
  PutLe32(&b[4], rate);
  PutLe32(&b[8], rate * align);
  PutLe16(&b[12], align);
  PutLe16(&b[14], bits);
  return b;
}

// The RIFF size is patched in last, once the chunks are in place; it leaves out the id and the
// size field itself, hence the 8.
Bytes Riff(const std::vector<std::pair<const char*, Bytes>>& chunks) {
  Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& [id, body] : chunks) Append(&out, id, body);
  PutLe32(&out[4], static_cast<uint32_t>(out.size() - 8));
  return out;
}

// A 36-byte head with a loop count of 1, then one 24-byte loop record. `lastPlayed` is inclusive,
// unlike `loopEndFrame` in WavSound.
Bytes Smpl(uint32_t start, uint32_t lastPlayed) {
  Bytes b(36 + 24, 0);
  PutLe32(&b[28], 1);
  PutLe32(&b[36 + 8], start);
  PutLe32(&b[36 + 12], lastPlayed);
  return b;
}

// Little-endian 1, 2, -1, 4, -32768, 6.
const Bytes kSixSamples = {1, 0, 2, 0, 0xFF, 0xFF, 4, 0, 0, 0x80, 6, 0};

TEST(WavFile, WriteThenReadKeepsSamplesAndLoop) {
  WavSound sound{.channels = 2, .rate = 32000, .samples = {1, -2, 300, -32768, 32767, 0}};
  for (bool loop : {false, true}) {
    sound.hasLoop = loop;
    sound.loopStartFrame = loop ? 1 : 0;
    sound.loopEndFrame = loop ? 3 : 0;
    const Bytes file = WriteWav(sound);
    // 44 bytes of headers and 12 of samples; a loop adds 68, an 8-byte chunk header and the 60
    // bytes that `Smpl` also builds.
    EXPECT_EQ(file.size(), loop ? 44u + 12 + 68 : 44u + 12);
    EXPECT_EQ(Le32(&file[4]), file.size() - 8);
    WavSound back;
    std::string error;
    ASSERT_TRUE(ReadWav(file, &back, &error)) << error;
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.rate, 32000u);
    EXPECT_EQ(back.samples, sound.samples);
    EXPECT_EQ(back.hasLoop, loop);
    EXPECT_EQ(back.loopStartFrame, sound.loopStartFrame);
    EXPECT_EQ(back.loopEndFrame, sound.loopEndFrame);
  }
}

// The 3-byte LIST chunk is followed by a pad byte, which the reader has to step over to find "fmt
// ". The format body here is 40 bytes instead of 16.
TEST(WavFile, ReadsExtensiblePcmAndSkipsOddChunks) {
  Bytes fmt = Fmt(0xFFFE, 1, 8000, 16, 2);
  const Bytes ext = {22, 0, 16,   0, 4,    0, 0, 0,    1, 0,    0,    0,
                     0,  0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  fmt.insert(fmt.end(), ext.begin(), ext.end());
  const Bytes file = Riff({{"LIST", {1, 2, 3}}, {"fmt ", fmt}, {"data", kSixSamples}});
  WavSound s;
  std::string error;
  ASSERT_TRUE(ReadWav(file, &s, &error)) << error;
  EXPECT_EQ(s.samples, (std::vector<int16_t>{1, 2, -1, 4, -32768, 6}));
}

// `error` is only a fragment that the reader's message must contain.
struct RefusedWav {
  const char* name;
  Bytes file;
  const char* error;
};

class WavFileRefuses : public ::testing::TestWithParam<RefusedWav> {};

TEST_P(WavFileRefuses, WithAReason) {
  WavSound s;
  std::string error;
  EXPECT_FALSE(ReadWav(GetParam().file, &s, &error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Cuts the tail but leaves the stored sizes alone, so the data chunk still claims 12 bytes when 11
// remain. `drop` must not exceed the size.
Bytes Truncated(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

const Bytes kMonoFmt = Fmt(1, 1, 8000, 16, 2);

// Smpl(2, 6) is one frame too far: six mono samples end at frame 5.
INSTANTIATE_TEST_SUITE_P(
    Files, WavFileRefuses,
    ::testing::Values(
        RefusedWav{"NotRiff", Bytes(44, 0), "not a WAV"},
        RefusedWav{"NoFormat", Riff({{"data", kSixSamples}}), "no \"fmt \""},
        RefusedWav{"NoData", Riff({{"fmt ", kMonoFmt}}), "no \"data\""},
        RefusedWav{"EightBit", Riff({{"fmt ", Fmt(1, 1, 8000, 8, 1)}, {"data", kSixSamples}}),
                   "8 bits"},
        RefusedWav{"Float", Riff({{"fmt ", Fmt(3, 1, 8000, 32, 4)}, {"data", kSixSamples}}),
                   "format 3"},
        RefusedWav{"BlockAlignOff", Riff({{"fmt ", Fmt(1, 2, 8000, 16, 2)}, {"data", kSixSamples}}),
                   "blocks of 2"},
        RefusedWav{"RateZero", Riff({{"fmt ", Fmt(1, 1, 0, 16, 2)}, {"data", kSixSamples}}),
                   "rate 0"},
        RefusedWav{"DataPastTheEnd",
                   Truncated(Riff({{"fmt ", kMonoFmt}, {"data", kSixSamples}}), 1), "passes"},
        RefusedWav{"LoopPastTheSound",
                   Riff({{"fmt ", kMonoFmt}, {"data", kSixSamples}, {"smpl", Smpl(2, 6)}}),
                   "smpl loop 2..6"},
        RefusedWav{"LoopBackwards",
                   Riff({{"fmt ", kMonoFmt}, {"data", kSixSamples}, {"smpl", Smpl(4, 2)}}),
                   "smpl loop"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace orvo
