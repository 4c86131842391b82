// Sound handles whose decode runs on the worker thread, on the loopback
// device and on a silent one. The worker is held while a test looks at a
// pending handle; SoundFrames then decodes it at a moment the test chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/files/byte_order.h"
#include "platform/loopback_fixture.h"
#include "platform/sound_fixtures.h"

namespace orvo::platform {
namespace {

using test::Ramp;
using test::RampLeft;

class BackgroundDecodes : public test::LoopbackTest {
 protected:
  void SetUp() override {
    test::LoopbackTest::SetUp();
    ForceBackgroundSoundDecodes(true);
    HoldSoundDecodes(true);
  }
  void TearDown() override {
    HoldSoundDecodes(false);
    ForceBackgroundSoundDecodes(false);
    test::LoopbackTest::TearDown();
  }
};

bool Silent(std::span<const int16_t> samples) {
  return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

TEST_F(BackgroundDecodes, PendingHandleAnswersFromItsHeader) {
  const int handle = LoadSoundMemory(test::WavOf(Ramp(22050, 1000)));
  const int ogg = LoadSoundMemory(test::OggOf(test::Sine(32000, 1, 300, 8000, 3000)));
  ASSERT_GE(handle, 0);
  ASSERT_GE(ogg, 0);
  EXPECT_EQ(SoundRateHz(handle), 22050);
  EXPECT_EQ(SoundRateHz(ogg), 32000);
  EXPECT_FALSE(SoundPlaying(handle));
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Once));
  EXPECT_TRUE(SoundPlaying(handle));
  Present(3);
  // Still decoding: the play counts from the request, and nothing sounds.
  EXPECT_TRUE(SoundPlaying(handle));
  EXPECT_TRUE(Silent(Mix()));
  StopSound(handle);
  EXPECT_FALSE(SoundPlaying(handle));
  EXPECT_FALSE(PlaySound(handle, 7));
  // The length waits for the decode; a stopped request stays stopped.
  EXPECT_EQ(SoundFrames(handle), 1000);
  EXPECT_EQ(SoundFrames(ogg), 3000);
  EXPECT_FALSE(SoundPlaying(handle));
  Present(2);
  EXPECT_TRUE(Silent(Mix()));
  DeleteSound(handle);
  DeleteSound(ogg);
}

// Files that cannot be sounds give -1 at once, without the worker.
TEST_F(BackgroundDecodes, FilesThatCannotBeSoundsGiveNoHandle) {
  std::vector<uint8_t> cut = test::OggOf(test::Sine(22050, 1, 300, 8000, 4000));
  cut.resize(cut.size() - 10);
  std::vector<uint8_t> wavPastEnd = test::WavOf(Ramp(44100, 100));
  PutLe32(wavPastEnd.data() + 40, 402);
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'O', 'g', 'g', 'S'}, cut, wavPastEnd})
    EXPECT_EQ(LoadSoundMemory(bytes), -1);
  EXPECT_EQ(LoadSoundFile("ov_se\\MISSING.ogg"), -1);
}

struct ArrivalCase {
  const char* name;
  int playMode;
  int64_t loopPoint;  // as given while pending
  int volume;
  double stretch;
};

class PlayWhenDecoded : public BackgroundDecodes,
                        public testing::WithParamInterface<ArrivalCase> {};

// A play asked for while the sound decodes starts from its first frame once
// the PCM arrives, with the volume and loop point given meanwhile.
TEST_P(PlayWhenDecoded, StartsFromTheFirstFrame) {
  const ArrivalCase& c = GetParam();
  constexpr int64_t kFrames = 1000;
  const std::vector<uint8_t> wav = test::WavOf(Ramp(44100, kFrames));
  const int handle = LoadSoundMemory(wav, c.stretch);
  ASSERT_GE(handle, 0);
  SetSoundVolume(handle, c.volume);
  SetSoundLoopPoint(handle, c.loopPoint);
  ASSERT_TRUE(PlaySound(handle, c.playMode));
  Present(2);
  const int64_t frames = SoundFrames(handle);  // decodes now; the play starts
  Present(4);
  // The same length as the sound loaded at once.
  ForceBackgroundSoundDecodes(false);
  const int reference = LoadSoundMemory(wav, c.stretch);
  EXPECT_EQ(SoundFrames(reference), frames);

  const std::vector<int16_t> mix = Mix();
  const size_t start = test::MixedFrames(2);
  ASSERT_TRUE(Silent(std::span(mix).first(2 * start)));
  if (c.volume == 0) {
    EXPECT_TRUE(Silent(mix));
  } else if (c.stretch == 1.0) {
    const int64_t loop = c.loopPoint < kFrames ? c.loopPoint : 0;
    for (size_t i = start; i < mix.size() / 2; ++i) {
      const int64_t at = static_cast<int64_t>(i - start);
      const bool playing = c.playMode == SoundPlay::Loop || at < kFrames;
      const int64_t frame = at < kFrames ? at : loop + (at - kFrames) % (kFrames - loop);
      ASSERT_EQ(mix[2 * i], playing ? RampLeft(frame) : 0) << i;
    }
  } else {
    EXPECT_NE(mix[2 * start], 0);
    EXPECT_NEAR(
        static_cast<double>(test::SoundingFrames(test::Channel(mix, 0, start, mix.size() / 2))),
        static_cast<double>(frames), 50);
  }
  EXPECT_EQ(SoundPlaying(handle), c.playMode == SoundPlay::Loop);
  DeleteSound(handle);
  DeleteSound(reference);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, PlayWhenDecoded,
    testing::Values(ArrivalCase{"Once", SoundPlay::Once, 0, 255, 1.0},
                    ArrivalCase{"LoopFromPoint", SoundPlay::Loop, 600, 255, 1.0},
                    ArrivalCase{"LoopPointPastTheEnd", SoundPlay::Loop, 5000, 255, 1.0},
                    ArrivalCase{"VolumeZero", SoundPlay::Loop, 0, 0, 1.0},
                    ArrivalCase{"Stretched", SoundPlay::Once, 0, 255, 0.5}),
    [](const auto& item) { return std::string(item.param.name); });

TEST_F(BackgroundDecodes, OggPlaysAsDecodedOnceItArrives) {
  const std::vector<uint8_t> ogg = test::OggOf(test::Sine(44100, 2, 441, 12000, 3000));
  DecodedSound decoded;
  ASSERT_TRUE(DecodeSound(ogg, &decoded, nullptr));
  const int handle = LoadSoundMemory(ogg);
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Once));
  Present(1);
  ASSERT_EQ(SoundFrames(handle), decoded.Frames());
  Present(5);
  const std::vector<int16_t> mix = Mix();
  const size_t start = 2 * test::MixedFrames(1);
  for (size_t i = 0; i < decoded.samples.size(); ++i)
    ASSERT_EQ(mix[start + i], decoded.samples[i]) << i;
  DeleteSound(handle);
}

// Handles deleted while queued or while the worker decodes them; their
// slots come back to new handles, which must get only their own sound.
TEST_F(BackgroundDecodes, DeletingWhileDecodingIsSafe) {
  const std::vector<uint8_t> longOgg = test::OggOf(test::Sine(44100, 2, 220, 8000, 44100 * 3));
  std::vector<int> gone;
  for (int i = 0; i < 4; ++i) gone.push_back(LoadSoundMemory(longOgg));
  ASSERT_TRUE(PlaySound(gone[0], SoundPlay::Loop));
  HoldSoundDecodes(false);  // the worker takes the first one
  for (int handle : gone) DeleteSound(handle);
  const int next = LoadSoundMemory(test::WavOf(Ramp(44100, 700)));
  for (int handle : gone) {
    EXPECT_FALSE(SoundPlaying(handle));
    EXPECT_EQ(SoundFrames(handle), -1);
  }
  ASSERT_TRUE(PlaySound(next, SoundPlay::Once));
  EXPECT_EQ(SoundFrames(next), 700);
  Present(2);
  const std::vector<int16_t> mix = Mix();
  for (size_t i = 0; i < 700; ++i) ASSERT_EQ(mix[2 * i], RampLeft(i)) << i;
  DeleteSound(next);
}

// The offset of every page of a well-formed Ogg file, and a page's body.
size_t PageHeaderBytes(const std::vector<uint8_t>& ogg, size_t page) { return 27 + ogg[page + 26]; }

size_t PageBodyBytes(const std::vector<uint8_t>& ogg, size_t page) {
  size_t length = 0;
  for (size_t i = 0; i < ogg[page + 26]; ++i) length += ogg[page + 27 + i];
  return length;
}

std::vector<size_t> Pages(const std::vector<uint8_t>& ogg) {
  std::vector<size_t> pages;
  for (size_t at = 0; at + 27 <= ogg.size();
       at += PageHeaderBytes(ogg, at) + PageBodyBytes(ogg, at))
    pages.push_back(at);
  return pages;
}

std::span<uint8_t> PageBody(std::vector<uint8_t>& ogg, size_t page) {
  return std::span(ogg).subspan(page + PageHeaderBytes(ogg, page), PageBodyBytes(ogg, page));
}

// Ogg pages checksum their bytes with CRC-32 (polynomial 0x04C11DB7, MSB
// first, no reflection, initial value and final xor 0).
void SealOggPages(std::vector<uint8_t>& ogg) {
  for (size_t page : Pages(ogg)) {
    const size_t length = PageHeaderBytes(ogg, page) + PageBodyBytes(ogg, page);
    PutLe32(&ogg[page + 22], 0);
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
      crc ^= uint32_t{ogg[page + i]} << 24;
      for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    PutLe32(&ogg[page + 22], crc);
  }
}

struct DamageCase {
  const char* name;
  // Spoils packets of the file, whose pages start at the offsets given.
  std::function<void(std::vector<uint8_t>&, const std::vector<size_t>&)> spoil;
};

class DamagedPackets : public BackgroundDecodes, public testing::WithParamInterface<DamageCase> {};

// Pages whole and sealed, packets garbled: the headers pass, the decode
// fails on the worker, and the handle plays nothing.
TEST_P(DamagedPackets, EndAsASilentHandle) {
  std::vector<uint8_t> ogg = test::OggOf(test::Sine(44100, 2, 441, 12000, 44100));
  const std::vector<size_t> pages = Pages(ogg);
  ASSERT_GE(pages.size(), 3u);  // identification, comment and setup, audio
  std::vector<uint8_t> resealed = ogg;
  SealOggPages(resealed);
  ASSERT_EQ(resealed, ogg);  // the checksums are the encoder's
  GetParam().spoil(ogg, pages);
  SealOggPages(ogg);
  DecodedSound decoded;
  ASSERT_FALSE(DecodeSound(ogg, &decoded, nullptr));

  const int handle = LoadSoundMemory(ogg);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(SoundRateHz(handle), 44100);
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Loop));
  EXPECT_TRUE(SoundPlaying(handle));
  testing::internal::CaptureStderr();
  EXPECT_EQ(SoundFrames(handle), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be decoded"), std::string::npos);
  EXPECT_FALSE(SoundPlaying(handle));
  EXPECT_TRUE(PlaySound(handle, SoundPlay::Once));
  EXPECT_FALSE(SoundPlaying(handle));
  Present(3);
  EXPECT_TRUE(Silent(Mix()));
  DeleteSound(handle);
}

INSTANTIATE_TEST_SUITE_P(Garbled, DamagedPackets,
                         testing::Values(DamageCase{"SetupHeader",
                                                    [](auto& ogg, const auto& pages) {
                                                      // The second page holds the comment and setup
                                                      // headers.
                                                      for (uint8_t& b :
                                                           PageBody(ogg, pages[1]).last(64))
                                                        b ^= 0xA5;
                                                    }},
                                         DamageCase{"AudioPackets",
                                                    [](auto& ogg, const auto& pages) {
                                                      for (size_t p = 2; p < pages.size(); ++p)
                                                        for (uint8_t& b : PageBody(ogg, pages[p]))
                                                          b = 0xFF;
                                                    }}),
                         [](const auto& item) { return std::string(item.param.name); });

// No device: the clock estimate of a play asked for while decoding runs
// from the moment the PCM arrives.
TEST_F(BackgroundDecodes, SilentDevicePlaysFromTheArrival) {
  CloseSoundDevice();
  const int handle = LoadSoundMemory(test::WavOf(Ramp(44100, 4410)));  // 100 ms
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Once));
  Present(10);  // 160 ms while decoding
  EXPECT_TRUE(SoundPlaying(handle));
  EXPECT_EQ(SoundFrames(handle), 4410);
  Present(6);  // 96 ms since it arrived
  EXPECT_TRUE(SoundPlaying(handle));
  Present(1);
  EXPECT_FALSE(SoundPlaying(handle));
  DeleteSound(handle);
}

// Closing the device stops what was asked to play, pending or not.
TEST_F(BackgroundDecodes, ClosingTheDeviceDropsRequestedPlays) {
  const int handle = LoadSoundMemory(test::WavOf(Ramp(44100, 4410)));
  ASSERT_TRUE(PlaySound(handle, SoundPlay::Loop));
  CloseSoundDevice();
  EXPECT_FALSE(SoundPlaying(handle));
  EXPECT_EQ(SoundFrames(handle), 4410);
  EXPECT_FALSE(SoundPlaying(handle));
  DeleteSound(handle);
}

}  // namespace
}  // namespace orvo::platform
