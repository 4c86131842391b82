/*
 * Checks decoding of WAV and Ogg Vorbis files to 16-bit samples, the header check that reads only
 * rate and channels, and changing a sound's length without its pitch. WAV files are laid out field
 * by field, so a test can spoil one field at a known offset; Ogg files are encoded from a
 * generated sine wave and then cut or patched. Good files must give the same rate and channels
 * from ProbeSound and DecodeSound. Lossy or stretched sound is judged by its loudness or zero
 * crossings, not sample by sample.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/audio/sound.h"
#include "platform/audio/sound_codec.h"
#include "platform/audio/time_stretch.h"
#include "platform/files/byte_order.h"
#include "platform/sound_fixtures.h"

namespace orvo::platform {
namespace {

// A canonical 44-byte-header WAV around raw sample bytes.
std::vector<uint8_t> WavBytes(int bits, int channels, int rateHz, std::vector<uint8_t> data) {
  std::vector<uint8_t> wav(kWavHeaderBytes);
  // Bytes per frame, one sample for each channel: 16-bit stereo gives 2 * 16 / 8 = 4.
  const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
  std::memcpy(wav.data(), "RIFF", 4);
  // A RIFF size leaves out its own 8-byte chunk header, so it is 44 - 8 = 36 plus the samples.
  PutLe32(wav.data() + 4, static_cast<uint32_t>(36 + data.size()));
  std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
  // The fmt chunk has a 16-byte body, and format tag 1 on the next line means plain PCM.
  PutLe32(wav.data() + 16, 16);
  PutLe16(wav.data() + 20, 1);
  PutLe16(wav.data() + 22, static_cast<uint32_t>(channels));
  PutLe32(wav.data() + 24, static_cast<uint32_t>(rateHz));
  PutLe32(wav.data() + 28, static_cast<uint32_t>(rateHz) * blockAlign);
  PutLe16(wav.data() + 32, blockAlign);
  PutLe16(wav.data() + 34, static_cast<uint32_t>(bits));
  std::memcpy(wav.data() + 36, "data", 4);
  PutLe32(wav.data() + 40, static_cast<uint32_t>(data.size()));
  wav.insert(wav.end(), data.begin(), data.end());
  return wav;
}

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> bytes(n);
  // Gives 11, 48, 85 and so on. As 37 is odd, the values repeat only after 256 bytes, so a skipped
  // or swapped byte changes the result.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  return bytes;
}

struct WavFormatCase {
  int bits;
  int channels;
};

class WavFormats : public testing::TestWithParam<WavFormatCase> {};

TEST_P(WavFormats, DecodeToSixteenBitFrames) {
  const auto [bits, channels] = GetParam();
  // 240 is a multiple of every frame size tried here, 1, 2 and 4 bytes, so no partial frame is
  // dropped.
  const std::vector<uint8_t> raw = Counting(240);
  DecodedSound sound;
  std::string error;
  ASSERT_TRUE(DecodeSound(WavBytes(bits, channels, 22050, raw), &sound, &error)) << error;
  EXPECT_EQ(sound.rateHz, 22050);
  EXPECT_EQ(sound.channels, channels);
  // The samples of all channels are counted: 240 bytes of 16-bit stereo are 120 samples in 60
  // frames.
  ASSERT_EQ(sound.samples.size(), raw.size() / (bits / 8));
  for (size_t i = 0; i < sound.samples.size(); ++i) {
    // 8-bit WAV samples are unsigned with silence at 128, so the first byte, 11, becomes (11 -
    // 128) * 256 = -29952. 16-bit samples are signed, low byte first.
    const int expected = bits == 8 ? (raw[i] - 128) * 256 : static_cast<int16_t>(Le16(&raw[2 * i]));
    ASSERT_EQ(sound.samples[i], expected) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Pcm, WavFormats,
                         testing::Values(WavFormatCase{8, 1}, WavFormatCase{8, 2},
                                         WavFormatCase{16, 1}, WavFormatCase{16, 2}));

TEST(WavFile, SkipsOtherChunksAndDropsAPartialLastFrame) {
  std::vector<uint8_t> wav = WavBytes(16, 2, 44100, Counting(14));  // 3.5 frames
  // A LIST chunk of odd size (with its pad byte) between fmt and data.
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Byte 36 is where the data chunk's header begins. The new chunk gives its size as 3 but takes
  // up 4 bytes, so a reader that forgets the pad byte looks for the data chunk one byte early.
  wav.insert(wav.begin() + 36, std::begin(list), std::end(list));
  // The file has grown, so the outer size must follow, or the test would be about a wrong RIFF
  // size.
  PutLe32(wav.data() + 4, static_cast<uint32_t>(wav.size() - 8));
  DecodedSound sound;
  std::string error;
  ASSERT_TRUE(DecodeSound(wav, &sound, &error)) << error;
  EXPECT_EQ(sound.Frames(), 3);
}

TEST(WavFile, ExtensiblePcmHeaderIsRead) {
  std::vector<uint8_t> wav = WavBytes(16, 1, 8000, std::vector<uint8_t>(128));
  // fmt grows to 40 bytes: extra size 22, valid bits, channel mask, subformat.
  std::vector<uint8_t> extension(24);
  PutLe16(extension.data(), 22);
  PutLe16(extension.data() + 2, 16);
  // The first two bytes hold the real format, 1 for PCM; the rest is the fixed tail that all such
  // subformat identifiers share.
  const uint8_t subformat[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  std::memcpy(extension.data() + 8, subformat, 16);
  wav.insert(wav.begin() + 36, extension.begin(), extension.end());
  PutLe32(wav.data() + 16, 40);
  // This tag sends the reader to the subformat for the real format.
  PutLe16(wav.data() + 20, 0xFFFE);
  PutLe32(wav.data() + 4, static_cast<uint32_t>(wav.size() - 8));
  DecodedSound sound;
  std::string error;
  EXPECT_TRUE(DecodeSound(wav, &sound, &error)) << error;
  // 128 bytes of 16-bit mono are 64 frames, which shows that the longer fmt chunk was stepped over
  // correctly.
  EXPECT_EQ(sound.Frames(), 64);
}

struct BadWavCase {
  const char* name;
  // Edits a valid 16-bit stereo file of 400 sample bytes in place, so the fault it makes is the
  // reason for the refusal.
  std::function<void(std::vector<uint8_t>&)> spoil;
};

class BadWav : public testing::TestWithParam<BadWavCase> {};

TEST_P(BadWav, IsRefusedAndGivesNoHandle) {
  std::vector<uint8_t> wav = WavBytes(16, 2, 44100, Counting(400));
  GetParam().spoil(wav);
  DecodedSound sound;
  std::string error;
  EXPECT_FALSE(DecodeSound(wav, &sound, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(LoadSoundMemory(wav), -1);
  // The header check alone finds every fault of a WAV header.
  SoundHeader header;
  EXPECT_FALSE(ProbeSound(wav, &header, nullptr));
}

// The size faults are small: the data chunk claims 402 bytes where 400 follow, and the RIFF size
// is one byte too large. Renaming the fmt chunk to "junk" turns it into one to skip, so the
// samples arrive before any format is known.
INSTANTIATE_TEST_SUITE_P(
    Headers, BadWav,
    testing::Values(BadWavCase{"DataPastTheEnd", [](auto& w) { PutLe32(w.data() + 40, 402); }},
                    BadWavCase{"RiffPastTheEnd", [](auto& w) { PutLe32(w.data() + 4, 36 + 401); }},
                    BadWavCase{"FileCutShort", [](auto& w) { w.resize(w.size() - 1); }},
                    BadWavCase{"CutInTheHeader", [](auto& w) { w.resize(20); }},
                    BadWavCase{"BlockAlignLies", [](auto& w) { PutLe16(w.data() + 32, 3); }},
                    BadWavCase{"TwentyFourBits",
                               [](auto& w) {
                                 PutLe16(w.data() + 34, 24);
                                 // Two channels of 3 bytes make a frame of 6, so block align
                                 // agrees and the sample width is what gets refused.
                                 PutLe16(w.data() + 32, 6);
                               }},
                    BadWavCase{"ThreeChannels",
                               [](auto& w) {
                                 PutLe16(w.data() + 22, 3);
                                 // Again keeps block align in step, 3 * 2 = 6, which leaves the
                                 // channel count as the fault.
                                 PutLe16(w.data() + 32, 6);
                               }},
                    BadWavCase{"RateZero", [](auto& w) { PutLe32(w.data() + 24, 0); }},
                    BadWavCase{"FloatSamples", [](auto& w) { PutLe16(w.data() + 20, 3); }},
                    BadWavCase{"NoSamples",
                               [](auto& w) {
                                 w.resize(kWavHeaderBytes);
                                 // Both sizes are made to match the shortened file, so it is
                                 // consistent and merely has no samples.
                                 PutLe32(w.data() + 4, 36);
                                 PutLe32(w.data() + 40, 0);
                               }},
                    BadWavCase{"NoDataChunk",
                               [](auto& w) {
                                 w.resize(36);
                                 // The 36 bytes that remain, less the 8-byte RIFF header, so the
                                 // size is right and only the data chunk is absent.
                                 PutLe32(w.data() + 4, 28);
                               }},
                    BadWavCase{"DataBeforeFormat",
                               [](auto& w) { std::memcpy(w.data() + 12, "junk", 4); }},
                    BadWavCase{"NotWave", [](auto& w) { std::memcpy(w.data() + 8, "AVI ", 4); }}),
    [](const auto& item) { return std::string(item.param.name); });

TEST(OggFile, DecodesWhatWasEncoded) {
  for (int channels : {1, 2}) {
    const DecodedSound sine = test::Sine(44100, channels, 441, 12000, 22050);
    const std::vector<uint8_t> ogg = test::OggOf(sine);
    ASSERT_FALSE(ogg.empty());
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(DecodeSound(ogg, &sound, &error)) << error;
    EXPECT_EQ(sound.rateHz, 44100);
    EXPECT_EQ(sound.channels, channels);
    // The codec is lossy in its samples but not in their number, so the length must match exactly.
    EXPECT_EQ(sound.Frames(), sine.Frames());
    // Mono: every sample; stereo: the left channel.
    const auto first = [channels](const DecodedSound& s) {
      return channels == 1 ? s.samples : test::Channel(s.samples, 0, 0, s.samples.size());
    };
    const auto left = first(sound);
    const auto original = first(sine);
    // Loudness may drift by 5 percent through the lossy encoding.
    EXPECT_NEAR(test::Rms(left), test::Rms(original), test::Rms(original) * 0.05);
    // A 441 Hz sine crosses zero twice a cycle, 882 times a second; the tolerance of 9 is about
    // one percent.
    EXPECT_NEAR(test::ZeroCrossingRate(left, 44100), 882, 9);
  }
}

TEST(OggFile, EncodingRepeatsByteForByte) {
  const DecodedSound sine = test::Sine(22050, 2, 300, 8000, 5000);
  // Ogg pages carry a stream serial number, so this holds only while the fixture does not draw a
  // fresh one for each file.
  EXPECT_EQ(test::OggOf(sine), test::OggOf(sine));
}

// Every cut of the file, a lost last page and damaged bytes are refused, never
// read as a shorter sound.
TEST(OggFile, TruncatedOrDamagedFilesAreRefused) {
  const std::vector<uint8_t> ogg = test::OggOf(test::Sine(22050, 1, 300, 8000, 11025));
  ASSERT_GT(ogg.size(), 200u);
  DecodedSound sound;
  std::string error;
  ASSERT_TRUE(DecodeSound(ogg, &sound, &error)) << error;
  // Starts with the empty file and stops short of the full length, so every part tried lacks at
  // least one byte.
  for (size_t cut = 0; cut < ogg.size(); cut += 13) {
    const std::vector<uint8_t> part(ogg.begin(), ogg.begin() + cut);
    EXPECT_FALSE(DecodeSound(part, &sound, &error)) << "cut at " << cut;
    EXPECT_EQ(LoadSoundMemory(part), -1);
    SoundHeader header;
    EXPECT_FALSE(ProbeSound(part, &header, nullptr)) << "cut at " << cut;
  }
  // Without its last page: whole pages, but the stream never ends.
  size_t lastPage = ogg.size() - 4;
  while (std::memcmp(&ogg[lastPage], "OggS", 4) != 0) --lastPage;
  EXPECT_FALSE(DecodeSound(std::span(ogg).first(lastPage), &sound, &error));
  // A damaged byte in the middle of the audio (the page's checksum fails).
  std::vector<uint8_t> damaged = ogg;
  // XOR with a nonzero value is sure to change the byte, whatever it was.
  damaged[damaged.size() * 2 / 3] ^= 0x5A;
  EXPECT_FALSE(DecodeSound(damaged, &sound, &error));
  // Bytes after the last page.
  std::vector<uint8_t> trailing = ogg;
  // One extra byte is enough: the file must end where its last page ends.
  trailing.push_back(0);
  EXPECT_FALSE(DecodeSound(trailing, &sound, &error));
}

struct HeaderCase {
  const char* name;
  std::vector<uint8_t> bytes;
  // The rate and channels that both the header check and the decode must report.
  int rateHz;
  int channels;
};

class SoundHeaders : public testing::TestWithParam<HeaderCase> {};

// The header check tells the rate and channels the decode gives.
TEST_P(SoundHeaders, AgreeWithTheDecode) {
  const HeaderCase& c = GetParam();
  SoundHeader header;
  std::string error;
  ASSERT_TRUE(ProbeSound(c.bytes, &header, &error)) << error;
  EXPECT_EQ(header.rateHz, c.rateHz);
  EXPECT_EQ(header.channels, c.channels);
  DecodedSound sound;
  ASSERT_TRUE(DecodeSound(c.bytes, &sound, &error)) << error;
  // Compared with the header's answer and not the table's, because callers may rely on the two
  // functions agreeing.
  EXPECT_EQ(sound.rateHz, header.rateHz);
  EXPECT_EQ(sound.channels, header.channels);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundHeaders,
    testing::Values(
        HeaderCase{"Wav8Mono", WavBytes(8, 1, 11025, Counting(100)), 11025, 1},
        HeaderCase{"Wav16Stereo", WavBytes(16, 2, 48000, Counting(100)), 48000, 2},
        HeaderCase{"OggMono", test::OggOf(test::Sine(22050, 1, 300, 8000, 2000)), 22050, 1},
        HeaderCase{"OggStereo", test::OggOf(test::Sine(44100, 2, 300, 8000, 2000)), 44100, 2}),
    [](const auto& item) { return std::string(item.param.name); });

struct BadIdentificationCase {
  const char* name;
  size_t offset;  // in the identification packet
  std::vector<uint8_t> bytes;
};

class BadIdentification : public testing::TestWithParam<BadIdentificationCase> {};

// The first page's packet must be a Vorbis identification header of one or
// two channels at a rate in range.
TEST_P(BadIdentification, IsRefusedByTheHeaderCheck) {
  std::vector<uint8_t> ogg = test::OggOf(test::Sine(22050, 1, 300, 8000, 2000));
  // An Ogg page header is 27 bytes followed by a table of segment lengths, whose entry count is
  // byte 26. With one segment the packet starts at 27 + 1 = 28.
  const size_t packet = 27 + ogg[26];
  // Overwrites bytes without changing the file's length, and leaves the page's checksum as it was.
  std::copy(GetParam().bytes.begin(), GetParam().bytes.end(),
            ogg.begin() + static_cast<std::ptrdiff_t>(packet + GetParam().offset));
  SoundHeader header;
  std::string error;
  EXPECT_FALSE(ProbeSound(ogg, &header, &error));
  EXPECT_FALSE(error.empty());
}

// The packet opens with its type at byte 0 and the name "vorbis" at 1, then the version at 7, the
// channel count at 11 and the rate, low byte first, at 12. RateTooHigh therefore reads as
// 0x00040001, or 262145 Hz.
INSTANTIATE_TEST_SUITE_P(
    Packets, BadIdentification,
    testing::Values(BadIdentificationCase{"PacketType", 0, {3}},
                    BadIdentificationCase{"Codec", 1, {'O', 'p', 'u', 's', 'H', 'd'}},
                    BadIdentificationCase{"Version", 7, {1}},
                    BadIdentificationCase{"ThreeChannels", 11, {3}},
                    BadIdentificationCase{"NoChannels", 11, {0}},
                    BadIdentificationCase{"RateZero", 12, {0, 0, 0, 0}},
                    BadIdentificationCase{"RateTooHigh", 12, {0x01, 0x00, 0x04, 0x00}}),
    [](const auto& item) { return std::string(item.param.name); });

TEST(SoundFile, UnknownFormatsAreRefused) {
  DecodedSound sound;
  std::string error;
  // Nothing at all, the start of an ID3 tag, and the bare opening marks of the two known formats
  // with no header behind them.
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{'I', 'D', '3', 4, 0},
        std::vector<uint8_t>{'O', 'g', 'g', 'S'}, std::vector<uint8_t>{'R', 'I', 'F', 'F'}}) {
    EXPECT_FALSE(DecodeSound(bytes, &sound, &error));
    EXPECT_EQ(LoadSoundMemory(bytes), -1);
    SoundHeader header;
    EXPECT_FALSE(ProbeSound(bytes, &header, nullptr));
  }
}

TEST(TimeStretch, ChangesDurationAndKeepsPitch) {
  const DecodedSound sine = test::Sine(44100, 2, 441, 12000, 44100);
  // The length must be exact, 44100 * 0.75 = 33075 frames for example, while the crossings stay
  // near 882 a second. Merely playing the samples slower would fail: at a factor of 2 the
  // crossings would drop to 441.
  for (double stretch : {0.5, 0.75, 1.5, 2.0}) {
    DecodedSound out;
    ASSERT_TRUE(StretchSound(sine, stretch, &out));
    EXPECT_EQ(out.Frames(), std::llround(44100 * stretch)) << stretch;
    EXPECT_EQ(out.channels, 2);
    // Away from the ends, where the stretcher ramps in and out.
    const auto left = test::Channel(out.samples, 0, 2000, out.Frames() - 2000);
    EXPECT_NEAR(test::ZeroCrossingRate(left, 44100), 882, 882 * 0.03) << stretch;
  }
  DecodedSound same;
  ASSERT_TRUE(StretchSound(sine, 1.0, &same));
  // A factor of 1 must hand back the samples untouched, with none of the ramps at the ends.
  EXPECT_EQ(same.samples, sine.samples);
}

TEST(TimeStretch, FactorsClampToTheirRange) {
  EXPECT_EQ(ClampStretch(0.01), kMinStretch);
  EXPECT_EQ(ClampStretch(100), kMaxStretch);
  // NaN compares false with both limits, so an ordinary clamp would let it through; it has to
  // become the neutral factor.
  EXPECT_EQ(ClampStretch(std::nan("")), 1.0);
  EXPECT_EQ(ClampStretch(-1), kMinStretch);
}

}  // namespace
}  // namespace orvo::platform
