// Sound files with a loop: the "smpl" chunk read and written around the
// platform's WAV codec.
#include "sound/wady/looped_sound.h"

#include <gtest/gtest.h>

#include "platform/files/byte_order.h"

namespace orvo {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes and reads WAV files with a loop and checks that the samples and loop points come back
// unchanged. The sound is three stereo frames, small enough to count file sizes by hand, and its
// loop covers frames 1 and 2 with an end of 3 that is not played. Chunk, Smpl and WithChunks build
// files the writer would not produce, with extra, short or wrong chunks, for ReadLoopedSound to
// accept or refuse.
LoopedSound Stereo(bool loop) {
  LoopedSound s;
  s.sound = {.rateHz = 32000, .channels = 2, .samples = {1, -2, 300, -32768, 32767, 0}};
  s.hasLoop = loop;
  s.loopStartFrame = loop ? 1 : 0;
  s.loopEndFrame = loop ? 3 : 0;
  return s;
}

// A RIFF chunk: four letters, a little-endian size, then the body. An odd body gets a zero byte
// that the size does not count, so a reader must skip 4 bytes after a size of 3.
Bytes Chunk(const char* id, const Bytes& body) {
  Bytes out(id, id + 4);
  out.resize(8);
  PutLe32(&out[4], static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1) out.push_back(0);
  return out;
}

// A smpl body of 36 fixed bytes and one 24-byte loop record, with the number of loops at offset
// 28. The record names the last frame played, so its end is one less than loopEndFrame.
Bytes Smpl(uint32_t start, uint32_t lastPlayed) {
  Bytes b(36 + 24, 0);
  PutLe32(&b[28], 1);
  PutLe32(&b[36 + 8], start);
  PutLe32(&b[36 + 12], lastPlayed);
  return b;
}

// `chunks` inserted after the "WAVE" word of a plain file of the stereo sound.
Bytes WithChunks(const std::vector<Bytes>& chunks, bool before) {
  Bytes file;
  EXPECT_TRUE(WriteLoopedWav(Stereo(false), &file));
  // Inserting at the front uses the same place each time, so the chunks end up in reverse order;
  // at the end they keep the order given.
  for (const Bytes& c : chunks)
    file.insert(before ? file.begin() + 12 : file.end(), c.begin(), c.end());
  // The RIFF size covers everything after its own 8-byte head and must grow with the added chunks.
  PutLe32(&file[4], static_cast<uint32_t>(file.size() - 8));
  return file;
}

TEST(LoopedSound, WriteThenReadKeepsSamplesAndLoop) {
  for (bool loop : {false, true}) {
    Bytes file;
    ASSERT_TRUE(WriteLoopedWav(Stereo(loop), &file));
    // 44 bytes of header and 6 samples of 2 bytes. A loop adds 68: the 8-byte chunk head and a
    // 60-byte body.
    EXPECT_EQ(file.size(), loop ? 44u + 12 + 68 : 44u + 12);
    EXPECT_EQ(Le32(&file[4]), file.size() - 8);
    LoopedSound back;
    std::string error;
    ASSERT_TRUE(ReadLoopedSound(file, &back, &error)) << error;
    EXPECT_EQ(back.sound.samples, Stereo(loop).sound.samples);
    EXPECT_EQ(back.sound.rateHz, 32000);
    EXPECT_EQ(back.hasLoop, loop);
    EXPECT_EQ(back.loopStartFrame, loop ? 1u : 0u);
    EXPECT_EQ(back.loopEndFrame, loop ? 3u : 0u);
  }
}

TEST(LoopedSound, FindsTheLoopAnywhereAmongOddChunks) {
  for (bool before : {false, true}) {
    // The 3-byte LIST needs a pad byte, so a reader that ignores padding would miss the chunk
    // after it.
    const Bytes file = WithChunks({Chunk("LIST", {1, 2, 3}), Chunk("smpl", Smpl(0, 2))}, before);
    LoopedSound s;
    std::string error;
    ASSERT_TRUE(ReadLoopedSound(file, &s, &error)) << error;
    EXPECT_TRUE(s.hasLoop);
    EXPECT_EQ(s.loopEndFrame, 3u);  // the last frame
  }
  // No loops listed, or a chunk too short for one: no loop.
  Bytes none = Smpl(0, 2);
  // The loop record is still present, so only the count of 0 says that there is no loop.
  PutLe32(&none[28], 0);
  LoopedSound s;
  ASSERT_TRUE(ReadLoopedSound(WithChunks({Chunk("smpl", none)}, false), &s, nullptr));
  EXPECT_FALSE(s.hasLoop);
  // Filled with ones, this chunk claims loops, but 40 bytes cannot hold the 36 fixed bytes and a
  // whole record.
  ASSERT_TRUE(ReadLoopedSound(WithChunks({Chunk("smpl", Bytes(40, 1))}, false), &s, nullptr));
  EXPECT_FALSE(s.hasLoop);
}

struct RefusedCase {
  const char* name;
  Bytes file;
  const char* error;
};

class LoopedSoundRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LoopedSoundRefuses, WithAReason) {
  LoopedSound s;
  std::string error;
  EXPECT_FALSE(ReadLoopedSound(GetParam().file, &s, &error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// The frames are numbered 0 to 2, so a last frame of 3 is one too many. For 0xFFFFFFFF, adding 1
// to get the end would wrap to 0 in 32 bits, and the loop must still be refused.
INSTANTIATE_TEST_SUITE_P(
    Files, LoopedSoundRefuses,
    ::testing::Values(RefusedCase{"NotASoundFile", Bytes(44, 0), "neither an OGG nor a WAV"},
                      RefusedCase{"LoopPastTheSound",
                                  WithChunks({Chunk("smpl", Smpl(2, 3))}, false),
                                  "smpl loop 2..3 lies outside the 3 frames"},
                      RefusedCase{"LoopBackwards", WithChunks({Chunk("smpl", Smpl(2, 0))}, false),
                                  "smpl loop 2..0"},
                      RefusedCase{"LoopEndHuge",
                                  WithChunks({Chunk("smpl", Smpl(0, 0xFFFFFFFF))}, false),
                                  "lies outside"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LoopedSound, WritingRefusesWhatTheCodecCannotHold) {
  LoopedSound s = Stereo(true);
  // 10 Hz is below the lowest rate a WAV file may have here, so the write must return false
  // although the samples and loop are valid.
  s.sound.rateHz = 10;
  Bytes file;
  EXPECT_FALSE(WriteLoopedWav(s, &file));
}

}  // namespace
}  // namespace orvo
