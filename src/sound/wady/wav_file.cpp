// RIFF WAVE layout (little-endian):
//
//   "RIFF" u32 size "WAVE", then chunks: 4-byte id, u32 size, data, and a
//   pad byte when the size is odd.
//   "fmt "  u16 format (1 PCM, 0xFFFE extensible), u16 channels, u32 rate,
//           u32 bytes a second, u16 block align, u16 bits per sample;
//           extensible: u16 extra size (≥ 22), u16 valid bits, u32 channel
//           mask, 16-byte subformat GUID (PCM: 01 00 00 00 00 00 10 00 80 00
//           00 AA 00 38 9B 71)
//   "data"  the samples, whole frames of block-align bytes
//   "smpl"  9 × u32 (manufacturer, product, sample period, unity note, pitch
//           fraction, SMPTE format, SMPTE offset, loop count, sampler data
//           size), then 24-byte loops: u32 cue id, type, start, end (the last
//           frame played), fraction, play count
#include "sound/wady/wav_file.h"

#include "platform/files/byte_order.h"

#include <cstring>

namespace orvo {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint8_t kPcmSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr size_t kSmplHeader = 36;
constexpr size_t kSmplLoop = 24;

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Fields written one after another into a buffer of the final size.
struct Writer {
  uint8_t* at;
  void Id(const char* id) {
    std::memcpy(at, id, 4);
    at += 4;
  }
  void U16(uint32_t v) {
    PutLe16(at, v);
    at += 2;
  }
  void U32(uint32_t v) {
    PutLe32(at, v);
    at += 4;
  }
};

}  // namespace

bool ReadWav(std::span<const uint8_t> file, WavSound* sound, std::string* error) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return Fail(error, "not a WAV file (no RIFF WAVE header)");
  std::span<const uint8_t> format, data, smpl;
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint8_t* chunk = file.data() + at;
    const uint64_t size = Le32(chunk + 4);
    if (at + 8 + size > file.size())
      return Fail(error, "chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                             "\" passes the end of the file");
    const std::span<const uint8_t> body = file.subspan(at + 8, size);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && format.empty()) format = body;
    if (std::memcmp(chunk, "data", 4) == 0 && data.data() == nullptr) data = body;
    if (std::memcmp(chunk, "smpl", 4) == 0 && smpl.empty()) smpl = body;
    at += 8 + size + (size & 1);
  }
  if (format.size() < 16) return Fail(error, "no \"fmt \" chunk");
  if (data.data() == nullptr) return Fail(error, "no \"data\" chunk");
  uint16_t tag = Le16(format.data());
  if (tag == kFormatExtensible && format.size() >= 40 && Le16(format.data() + 24) == kFormatPcm &&
      std::memcmp(format.data() + 26, kPcmSubformatTail, sizeof kPcmSubformatTail) == 0)
    tag = kFormatPcm;
  const uint16_t channels = Le16(format.data() + 2);
  const uint32_t rate = Le32(format.data() + 4);
  const uint16_t blockAlign = Le16(format.data() + 12);
  const uint16_t bits = Le16(format.data() + 14);
  if (tag != kFormatPcm || bits != 16)
    return Fail(error, "not 16-bit PCM (format " + std::to_string(tag) + ", " +
                           std::to_string(bits) + " bits)");
  if (channels == 0 || blockAlign != channels * 2)
    return Fail(error, std::to_string(channels) + " channels in blocks of " +
                           std::to_string(blockAlign) + " bytes");
  if (rate == 0) return Fail(error, "sample rate 0");

  WavSound s;
  s.channels = channels;
  s.rate = rate;
  const size_t frames = data.size() / blockAlign;
  s.samples.resize(frames * channels);
  for (size_t i = 0; i < s.samples.size(); ++i)
    s.samples[i] = static_cast<int16_t>(Le16(data.data() + 2 * i));
  if (smpl.size() >= kSmplHeader + kSmplLoop && Le32(smpl.data() + 28) > 0) {
    const uint8_t* loop = smpl.data() + kSmplHeader;
    const uint64_t start = Le32(loop + 8), end = uint64_t{Le32(loop + 12)} + 1;
    if (start >= end || end > frames)
      return Fail(error, "the smpl loop " + std::to_string(start) + ".." + std::to_string(end - 1) +
                             " lies outside the " + std::to_string(frames) + " frames");
    s.hasLoop = true;
    s.loopStartFrame = static_cast<uint32_t>(start);
    s.loopEndFrame = static_cast<uint32_t>(end);
  }
  *sound = std::move(s);
  return true;
}

std::vector<uint8_t> WriteWav(const WavSound& sound) {
  const uint32_t channels = static_cast<uint32_t>(sound.channels);
  const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
  const uint32_t smplBytes = sound.hasLoop ? kSmplHeader + kSmplLoop : 0;
  const uint32_t riffBytes = 4 + (8 + 16) + (8 + dataBytes) + (smplBytes ? 8 + smplBytes : 0);
  std::vector<uint8_t> out(8 + riffBytes);
  Writer w{out.data()};
  w.Id("RIFF");
  w.U32(riffBytes);
  w.Id("WAVE");
  w.Id("fmt ");
  w.U32(16);
  w.U16(kFormatPcm);
  w.U16(channels);
  w.U32(sound.rate);
  w.U32(sound.rate * channels * 2);
  w.U16(channels * 2);
  w.U16(16);
  w.Id("data");
  w.U32(dataBytes);
  for (int16_t v : sound.samples) w.U16(static_cast<uint16_t>(v));
  if (sound.hasLoop) {
    w.Id("smpl");
    w.U32(smplBytes);
    w.U32(0);                              // manufacturer
    w.U32(0);                              // product
    w.U32(1000000000u / sound.rate);       // sample period in ns
    w.U32(60);                             // unity note: middle C
    for (int i = 0; i < 3; ++i) w.U32(0);  // pitch fraction, SMPTE format and offset
    w.U32(1);                              // one loop
    w.U32(0);                              // no sampler data
    w.U32(0);                              // cue id
    w.U32(0);                              // forward loop
    w.U32(sound.loopStartFrame);
    w.U32(sound.loopEndFrame - 1);
    w.U32(0);  // fraction
    w.U32(0);  // play count: forever
  }
  return out;
}

}  // namespace orvo
