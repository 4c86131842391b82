#include "platform/audio/sound_codec.h"

#include <cstring>
#include <new>

#include "platform/audio/ogg_codec.h"
#include "platform/files/byte_order.h"

namespace orvo::platform {
namespace {

bool Fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

bool StartsWith(std::span<const uint8_t> bytes, const char* magic) {
  const size_t n = std::strlen(magic);
  return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// The 16-byte GUID tail that marks PCM in a WAVE_FORMAT_EXTENSIBLE header
// (its first two bytes are the format tag 1).
constexpr uint8_t kPcmSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

struct WavFormat {
  uint16_t tag = 0;
  int channels = 0;
  int rateHz = 0;
  int blockAlign = 0;
  int bits = 0;
};

// "fmt " chunk body: u16 format tag, u16 channels, u32 rate, u32 bytes per
// second, u16 block align, u16 bits per sample; an extensible header goes on
// with u16 extra size, u16 valid bits, u32 channel mask, 16-byte subformat.
bool ReadWavFormat(std::span<const uint8_t> body, WavFormat* format, std::string* error) {
  if (body.size() < 16) return Fail(error, "WAV format chunk shorter than 16 bytes");
  const uint8_t* p = body.data();
  format->tag = Le16(p);
  format->channels = Le16(p + 2);
  const uint32_t rate = Le32(p + 4);
  format->blockAlign = Le16(p + 12);
  format->bits = Le16(p + 14);
  if (format->tag == kFormatExtensible) {
    if (body.size() < 40 || Le16(p + 24) != kFormatPcm ||
        std::memcmp(p + 26, kPcmSubformatTail, sizeof kPcmSubformatTail) != 0)
      return Fail(error, "WAV extensible format that is not PCM");
  } else if (format->tag != kFormatPcm) {
    return Fail(error, "WAV data that is not PCM");
  }
  if (format->channels < 1 || format->channels > 2)
    return Fail(error, "WAV with other than one or two channels");
  if (format->bits != 8 && format->bits != 16) return Fail(error, "WAV not of 8 or 16 bits");
  if (rate < kMinSoundRateHz || rate > kMaxSoundRateHz)
    return Fail(error, "WAV sample rate out of range");
  format->rateHz = static_cast<int>(rate);
  if (format->blockAlign != format->channels * format->bits / 8)
    return Fail(error, "WAV block size does not match its channels and bits");
  return true;
}

// RIFF WAVE file, little-endian:
//   0   "RIFF"   4  u32 size of what follows (to the RIFF end)   8  "WAVE"
//   12  chunks to the RIFF end: id[4], u32 size, body, a pad byte after an
//       odd size. "fmt " (above) must come before "data"; others are skipped.
//   "data": frames of interleaved samples, 8-bit unsigned or 16-bit signed;
//       a partial frame at its end is dropped.
// Every size must lie inside the bytes given: a header that claims more than
// the file holds is refused rather than read short.
struct WavLayout {
  WavFormat format;
  std::span<const uint8_t> data;  // whole frames only
};

bool ReadWavLayout(std::span<const uint8_t> bytes, WavLayout* layout, std::string* error) {
  if (bytes.size() < 12 || !StartsWith(bytes.subspan(8), "WAVE"))
    return Fail(error, "not a RIFF WAVE file");
  const uint64_t riffEnd = uint64_t{Le32(bytes.data() + 4)} + 8;
  if (riffEnd > bytes.size()) return Fail(error, "WAV header claims more bytes than the file has");
  bool haveFormat = false;
  uint64_t at = 12;
  while (at + 8 <= riffEnd) {
    const uint8_t* chunk = bytes.data() + at;
    const uint64_t size = Le32(chunk + 4);
    const uint64_t bodyStart = at + 8;
    if (bodyStart + size > riffEnd) return Fail(error, "WAV chunk passes the end of the file");
    const auto body = bytes.subspan(bodyStart, size);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!ReadWavFormat(body, &layout->format, error)) return false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return Fail(error, "WAV data before its format");
      const size_t frames = size / layout->format.blockAlign;
      if (frames == 0) return Fail(error, "WAV without samples");
      if (frames * layout->format.channels * sizeof(int16_t) > kMaxDecodedSoundBytes)
        return Fail(error, "WAV too long");
      layout->data = body.first(frames * layout->format.blockAlign);
      return true;
    }
    at = bodyStart + size + (size & 1);
  }
  return Fail(error, "WAV without a data chunk");
}

bool DecodeWav(std::span<const uint8_t> bytes, DecodedSound* out, std::string* error) {
  WavLayout layout;
  if (!ReadWavLayout(bytes, &layout, error)) return false;
  const WavFormat& format = layout.format;
  const size_t count = layout.data.size() / (format.bits / 8);
  try {
    out->samples.resize(count);
  } catch (const std::bad_alloc&) {
    return Fail(error, "out of memory for the WAV samples");
  }
  const uint8_t* p = layout.data.data();
  for (size_t i = 0; i < count; ++i) {
    out->samples[i] = format.bits == 8 ? static_cast<int16_t>((p[i] - 128) * 256)
                                       : static_cast<int16_t>(Le16(p + 2 * i));
  }
  out->rateHz = format.rateHz;
  out->channels = format.channels;
  return true;
}

}  // namespace

bool DecodeSound(std::span<const uint8_t> bytes, DecodedSound* out, std::string* error,
                 std::stop_token stop) {
  DecodedSound sound;
  bool ok;
  if (StartsWith(bytes, "OggS"))
    ok = DecodeOggVorbis(bytes, &sound, error, stop);
  else if (StartsWith(bytes, "RIFF"))
    ok = DecodeWav(bytes, &sound, error);
  else
    ok = Fail(error, "neither an OGG nor a WAV file");
  if (ok) *out = std::move(sound);
  return ok;
}

bool ProbeSound(std::span<const uint8_t> bytes, SoundHeader* out, std::string* error) {
  if (StartsWith(bytes, "OggS")) return ProbeOggVorbis(bytes, out, error);
  if (!StartsWith(bytes, "RIFF")) return Fail(error, "neither an OGG nor a WAV file");
  WavLayout layout;
  if (!ReadWavLayout(bytes, &layout, error)) return false;
  out->rateHz = layout.format.rateHz;
  out->channels = layout.format.channels;
  return true;
}

void PutWavHeader(uint8_t header[kWavHeaderBytes], uint32_t frames, int rateHz, int channels) {
  const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
  const uint32_t dataBytes = frames * blockAlign;
  std::memcpy(header, "RIFF", 4);
  PutLe32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLe32(header + 16, 16);
  PutLe16(header + 20, kFormatPcm);
  PutLe16(header + 22, static_cast<uint32_t>(channels));
  PutLe32(header + 24, static_cast<uint32_t>(rateHz));
  PutLe32(header + 28, static_cast<uint32_t>(rateHz) * blockAlign);
  PutLe16(header + 32, blockAlign);
  PutLe16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  PutLe32(header + 40, dataBytes);
}

bool EncodeWav(const DecodedSound& sound, std::vector<uint8_t>* out) {
  if (sound.channels < 1 || sound.channels > 2 || sound.rateHz < kMinSoundRateHz ||
      sound.rateHz > kMaxSoundRateHz || sound.samples.size() % sound.channels != 0)
    return false;
  const uint64_t dataBytes = uint64_t{sound.samples.size()} * 2;
  if (dataBytes + kWavHeaderBytes - 8 > UINT32_MAX) return false;
  out->assign(kWavHeaderBytes + dataBytes, 0);
  PutWavHeader(out->data(), static_cast<uint32_t>(sound.Frames()), sound.rateHz, sound.channels);
  uint8_t* p = out->data() + kWavHeaderBytes;
  for (int16_t sample : sound.samples) {
    PutLe16(p, static_cast<uint16_t>(sample));
    p += 2;
  }
  return true;
}

}  // namespace orvo::platform
