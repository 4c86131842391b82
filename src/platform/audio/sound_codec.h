#pragma once
// Sound files to 16-bit PCM and back: OGG Vorbis (libvorbisfile) and WAV PCM
// (8-bit unsigned or 16-bit signed, mono or stereo) are read; WAV and OGG
// Vorbis are written, for the tools, the demo's asset generator and tests.
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace orvo::platform {

inline constexpr int kMinSoundRateHz = 1000;
inline constexpr int kMaxSoundRateHz = 192000;
// Decoded sounds are kept whole in memory; a file that decodes to more than
// this (about 25 minutes of 44100 Hz stereo) is refused.
inline constexpr size_t kMaxDecodedSoundBytes = size_t{256} << 20;
inline constexpr size_t kWavHeaderBytes = 44;

struct DecodedSound {
  int rateHz = 0;
  int channels = 0;              // 1 or 2
  std::vector<int16_t> samples;  // interleaved, left first
  int64_t Frames() const {
    return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  }
};

// Decodes an OGG Vorbis or WAV file image, told apart by its first bytes.
// False, with *error saying why, for anything else: an unknown format, a
// header whose sizes pass the end of the bytes, a truncated or damaged OGG
// (pages must cover the file exactly and end with the stream's last page), a
// WAV that is not 8/16-bit PCM, more than two channels, a rate outside
// kMinSoundRateHz..kMaxSoundRateHz, no samples at all, or more than
// kMaxDecodedSoundBytes of PCM.
// A stop requested on `stop` ends an OGG decode early, as a failure.
[[nodiscard]] bool DecodeSound(std::span<const uint8_t> bytes, DecodedSound* out,
                               std::string* error, std::stop_token stop = {});

// What a sound file's headers tell without decoding it.
struct SoundHeader {
  int rateHz = 0;
  int channels = 0;
};

// The checks of DecodeSound that cost little: the format's signature; for
// an OGG the page walk and the Vorbis identification header (its rate and
// channels); for a WAV every chunk size, the format and the data size. A
// file that passes may still fail to decode (garbled OGG packets, memory);
// one that fails here never decodes.
[[nodiscard]] bool ProbeSound(std::span<const uint8_t> bytes, SoundHeader* out, std::string* error);

// The 44-byte header of a 16-bit PCM WAV file holding `frames` frames.
void PutWavHeader(uint8_t header[kWavHeaderBytes], uint32_t frames, int rateHz, int channels);
// A whole 16-bit PCM WAV file. False when the sound has no valid format or
// does not fit a WAV file's 32-bit sizes.
[[nodiscard]] bool EncodeWav(const DecodedSound& sound, std::vector<uint8_t>* out);
// OGG Vorbis at the given quality (-0.1..1.0, libvorbisenc's VBR scale). The
// same sound gives the same bytes every time. False for a sound without a
// valid format or samples, or when the encoder refuses the rate.
[[nodiscard]] bool EncodeOggVorbis(const DecodedSound& sound, float quality,
                                   std::vector<uint8_t>* out);

}  // namespace orvo::platform
