#pragma once
// WADY, the delta-coded sound of streamed-music entries: header, delta
// table and decoder. The layout is drawn at the top of wady.cpp.
//
// Decoded sound is signed 16-bit PCM, left and right interleaved in stereo.
// Each channel has a 16-bit predictor, 0 at the data start. A coded byte b
// either replaces it (b ≥ 0x80: the low 16 bits of b × 512, read as signed)
// or moves it (b < 0x80: predictor += scale × delta[b], wrapping to 16 bits,
// no clamping); the output sample is the predictor.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvo {

inline constexpr size_t kWadyHeaderSize = 48;
// Most samples per second (rate × channels) an entry may have: the stream's
// four one-second chunks are sized for 44,100 Hz stereo.
inline constexpr uint32_t kWadyMaxSamplesPerSecond = 88200;

// The delta table: magnitudes 0..63 rising, 64 a second zero, 65..127 the
// negatives of 1..63.
inline constexpr std::array<int16_t, 64> kWadyMagnitudes = {
    0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  24,  28,  32,  36,  40,  44,
    49,  54,  59,  64,  70,  76,  82,  88,  95,  102, 109, 116, 124, 132, 140, 148,
    160, 170, 180, 190, 200, 210, 220, 230, 240, 255, 270, 285, 300, 320, 340, 360,
    380, 400, 425, 450, 475, 500, 525, 550, 580, 610, 650, 700, 750, 800, 900, 1000};
inline constexpr std::array<int16_t, 128> kWadyDeltas = [] {
  std::array<int16_t, 128> t{};
  for (size_t i = 0; i < 64; ++i) t[i] = kWadyMagnitudes[i];
  t[64] = 0;
  for (size_t i = 1; i < 64; ++i) t[64 + i] = static_cast<int16_t>(-kWadyMagnitudes[i]);
  return t;
}();

// The wave format block at offset 32, as stored. Playback uses the header's
// own channel count and rate; the encoder writes this block to match them.
struct WadyWaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t averageBytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

// A checked header. Positions are in frames (one coded byte per channel);
// the loop is [loopStartFrame, loopEndFrame) and never empty.
struct WadyHeader {
  uint8_t scale = 0;
  int channels = 0;  // 1 or 2
  uint32_t rate = 0;
  uint32_t dataSize = 0;  // coded bytes behind the header
  uint32_t frames = 0;    // dataSize / channels
  uint32_t loopStartFrame = 0;
  uint32_t loopEndFrame = 0;                // the stored 0 already replaced by the data end
  std::array<int16_t, 2> loopPredictors{};  // left (or only), right
  WadyWaveFormat waveFormat;
};

// Reads and checks the header of an entry of `entryLength` bytes whose first
// bytes are `bytes` (at least 48 of them). False with *error (no file name)
// for a wrong magic, a channel count other than 1 or 2, a rate of 0 or
// rate × channels above 88,200, coded data passing the entry, or loop points
// that are not 0 ≤ loop start < loop end ≤ data end. Stereo positions are
// taken down to whole frames (an odd byte would swap the channels).
[[nodiscard]] bool ParseWadyHeader(std::span<const uint8_t> bytes, uint64_t entryLength,
                                   WadyHeader* header, std::string* error);

// A whole entry in memory: its header and its coded bytes (`*coded` points
// into `entry`).
[[nodiscard]] bool ParseWady(std::span<const uint8_t> entry, WadyHeader* header,
                             std::span<const uint8_t>* coded, std::string* error);

// Decoder state with the step table of one scale: a byte b sets each
// predictor to (predictor & keep) + add, modulo 2^16, where step[b] holds
// keep (0xFFFF for a delta, 0 for an absolute code) in its low half and add
// in its high half.
struct WadyDecoder {
  std::array<uint32_t, 256> step{};
  int channels = 1;
  std::array<uint16_t, 2> predictors{};
};

void InitWadyDecoder(WadyDecoder* decoder, uint8_t scale, int channels);
void SetWadyPredictors(WadyDecoder* decoder, std::array<int16_t, 2> predictors);
std::array<int16_t, 2> WadyPredictors(const WadyDecoder& decoder);

// Decodes whole frames of `coded` (its size a multiple of the channel count)
// into `out` (as many samples as coded bytes).
void DecodeWadySamples(WadyDecoder* decoder, std::span<const uint8_t> coded, int16_t* out);
// The same predictor steps without output.
void AdvanceWadyDecoder(WadyDecoder* decoder, std::span<const uint8_t> coded);

// Frames [firstFrame, firstFrame + frameCount) of the sound decoded from its
// start, into `out` (frameCount × channels samples). False when the range
// passes the data or `out` is too small.
[[nodiscard]] bool DecodeWadyRange(const WadyHeader& header, std::span<const uint8_t> coded,
                                   uint32_t firstFrame, uint32_t frameCount,
                                   std::span<int16_t> out);

}  // namespace orvo
