// WADY entry layout (little-endian), from the entry's first byte:
//
//   offset  size  field
//   0       4     magic "WADY"
//   4       1     not read (written 0)
//   5       1     delta scale, unsigned
//   6       u16   channel count: 1 or 2
//   8       u32   sample rate in Hz
//   12      u32   coded data size D in bytes
//   16      u32   not read (written 0)
//   20      u32   loop end, bytes from the data start; 0 = the end of the data
//   24      u32   loop start, bytes from the data start
//   28      s16   left (or only) predictor at the loop start
//   30      s16   right predictor at the loop start
//   32      16    wave format of the decoded sound: format tag u16 (1, PCM),
//                 channels u16, samples per second u32, average bytes per
//                 second u32, block align u16, bits per sample u16 (16)
//   48      D     coded samples: one byte per sample per channel, left and
//                 right interleaved in stereo
#include "sound/wady/wady.h"

#include "platform/files/byte_order.h"

#include <algorithm>
#include <cstring>

namespace orvo {

namespace {

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

bool ParseWadyHeader(std::span<const uint8_t> bytes, uint64_t entryLength, WadyHeader* header,
                     std::string* error) {
  if (bytes.size() < kWadyHeaderSize || entryLength < kWadyHeaderSize)
    return Fail(error, "shorter than the 48-byte WADY header");
  const uint8_t* p = bytes.data();
  if (std::memcmp(p, "WADY", 4) != 0) return Fail(error, "not a WADY sound (no \"WADY\" magic)");
  WadyHeader h;
  h.scale = p[5];
  const uint16_t channels = Le16(p + 6);
  if (channels != 1 && channels != 2)
    return Fail(error, "channel count " + std::to_string(channels) + " (1 or 2)");
  h.channels = channels;
  h.rate = Le32(p + 8);
  if (h.rate == 0) return Fail(error, "sample rate 0");
  if (uint64_t{h.rate} * channels > kWadyMaxSamplesPerSecond)
    return Fail(error, "rate " + std::to_string(h.rate) + " Hz × " + std::to_string(channels) +
                           " channels passes 88200 samples a second");
  h.dataSize = Le32(p + 12);
  if (kWadyHeaderSize + uint64_t{h.dataSize} > entryLength)
    return Fail(error, "coded data of " + std::to_string(h.dataSize) + " bytes passes the " +
                           std::to_string(entryLength) + "-byte entry");
  h.frames = h.dataSize / h.channels;
  if (h.frames == 0) return Fail(error, "no coded samples");
  const uint32_t loopEnd = Le32(p + 20);
  const uint32_t loopStart = Le32(p + 24);
  const uint32_t endByte = loopEnd == 0 ? h.dataSize : loopEnd;
  if (endByte > h.dataSize)
    return Fail(error, "loop end " + std::to_string(loopEnd) + " passes the " +
                           std::to_string(h.dataSize) + " bytes of coded data");
  h.loopEndFrame = endByte / h.channels;
  h.loopStartFrame = loopStart / h.channels;
  if (loopStart >= endByte || h.loopStartFrame >= h.loopEndFrame)
    return Fail(error, "loop start " + std::to_string(loopStart) + " is not before the loop end " +
                           std::to_string(endByte));
  h.loopPredictors = {static_cast<int16_t>(Le16(p + 28)), static_cast<int16_t>(Le16(p + 30))};
  h.waveFormat.formatTag = Le16(p + 32);
  h.waveFormat.channels = Le16(p + 34);
  h.waveFormat.samplesPerSecond = Le32(p + 36);
  h.waveFormat.averageBytesPerSecond = Le32(p + 40);
  h.waveFormat.blockAlign = Le16(p + 44);
  h.waveFormat.bitsPerSample = Le16(p + 46);
  *header = h;
  return true;
}

bool ParseWady(std::span<const uint8_t> entry, WadyHeader* header, std::span<const uint8_t>* coded,
               std::string* error) {
  if (!ParseWadyHeader(entry, entry.size(), header, error)) return false;
  *coded = entry.subspan(kWadyHeaderSize, header->dataSize);
  return true;
}

void InitWadyDecoder(WadyDecoder* decoder, uint8_t scale, int channels) {
  for (size_t b = 0; b < 128; ++b)
    decoder->step[b] = uint32_t{static_cast<uint16_t>(scale * kWadyDeltas[b])} << 16 | 0xFFFF;
  for (size_t b = 128; b < 256; ++b)
    decoder->step[b] = uint32_t{static_cast<uint16_t>(b * 512)} << 16;
  decoder->channels = channels;
  decoder->predictors = {0, 0};
}

void SetWadyPredictors(WadyDecoder* decoder, std::array<int16_t, 2> predictors) {
  decoder->predictors = {static_cast<uint16_t>(predictors[0]),
                         static_cast<uint16_t>(predictors[1])};
}

std::array<int16_t, 2> WadyPredictors(const WadyDecoder& decoder) {
  return {static_cast<int16_t>(decoder.predictors[0]), static_cast<int16_t>(decoder.predictors[1])};
}

namespace {

inline uint16_t Step(uint16_t predictor, uint32_t step) {
  return static_cast<uint16_t>((predictor & step) + (step >> 16));
}

// One template for output and no output, so the two walk the predictors the
// same way.
template <bool kWrite>
void Run(WadyDecoder* d, std::span<const uint8_t> coded, int16_t* out) {
  const uint32_t* step = d->step.data();
  const uint8_t* in = coded.data();
  const size_t n = coded.size();
  if (d->channels == 1) {
    uint16_t p = d->predictors[0];
    for (size_t i = 0; i < n; ++i) {
      p = Step(p, step[in[i]]);
      if constexpr (kWrite) out[i] = static_cast<int16_t>(p);
    }
    d->predictors[0] = p;
    return;
  }
  uint16_t l = d->predictors[0], r = d->predictors[1];
  for (size_t i = 0; i + 1 < n; i += 2) {
    l = Step(l, step[in[i]]);
    r = Step(r, step[in[i + 1]]);
    if constexpr (kWrite) {
      out[i] = static_cast<int16_t>(l);
      out[i + 1] = static_cast<int16_t>(r);
    }
  }
  d->predictors = {l, r};
}

}  // namespace

void DecodeWadySamples(WadyDecoder* decoder, std::span<const uint8_t> coded, int16_t* out) {
  Run<true>(decoder, coded, out);
}

void AdvanceWadyDecoder(WadyDecoder* decoder, std::span<const uint8_t> coded) {
  Run<false>(decoder, coded, nullptr);
}

bool DecodeWadyRange(const WadyHeader& header, std::span<const uint8_t> coded, uint32_t firstFrame,
                     uint32_t frameCount, std::span<int16_t> out) {
  const size_t channels = static_cast<size_t>(header.channels);
  if (uint64_t{firstFrame} + frameCount > header.frames ||
      coded.size() < size_t{header.frames} * channels || out.size() < frameCount * channels)
    return false;
  WadyDecoder decoder;
  InitWadyDecoder(&decoder, header.scale, header.channels);
  AdvanceWadyDecoder(&decoder, coded.first(firstFrame * channels));
  DecodeWadySamples(&decoder, coded.subspan(firstFrame * channels, frameCount * channels),
                    out.data());
  return true;
}

}  // namespace orvo
