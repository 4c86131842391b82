#pragma once
// WADY entries assembled field by field, test sounds and the error measure
// the encoder tests use.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/files/byte_order.h"
#include "sound/wady/wady.h"

namespace orvo::test {

struct WadyFields {
  uint8_t scale = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint32_t loopEnd = 0;  // bytes; 0 = the end of the data
  uint32_t loopStart = 0;
  int16_t loopLeft = 0;
  int16_t loopRight = 0;
};

// A header with these fields, the wave format to match, then `coded`.
inline std::vector<uint8_t> MakeWady(const WadyFields& f, const std::vector<uint8_t>& coded) {
  std::vector<uint8_t> e(kWadyHeaderSize + coded.size(), 0);
  std::memcpy(e.data(), "WADY", 4);
  e[5] = f.scale;
  PutLe16(&e[6], f.channels);
  PutLe32(&e[8], f.rate);
  PutLe32(&e[12], static_cast<uint32_t>(coded.size()));
  PutLe32(&e[20], f.loopEnd);
  PutLe32(&e[24], f.loopStart);
  PutLe16(&e[28], static_cast<uint16_t>(f.loopLeft));
  PutLe16(&e[30], static_cast<uint16_t>(f.loopRight));
  PutLe16(&e[32], 1);
  PutLe16(&e[34], f.channels);
  PutLe32(&e[36], f.rate);
  PutLe32(&e[40], f.rate * f.channels * 2u);
  PutLe16(&e[44], f.channels * 2u);
  PutLe16(&e[46], 16);
  if (!coded.empty()) std::memcpy(e.data() + kWadyHeaderSize, coded.data(), coded.size());
  return e;
}

// Coded bytes that wander: mostly small deltas, now and then an absolute code.
inline std::vector<uint8_t> WanderingCodes(size_t count, uint32_t seed = 7) {
  std::mt19937 random(seed);
  std::vector<uint8_t> codes(count);
  for (uint8_t& c : codes) {
    const uint32_t r = random();
    c = static_cast<uint8_t>(r % 97 == 0 ? 0x80 | (r >> 8) : (r >> 8) & 0x7F);
  }
  return codes;
}

// A sine of `hz` at `peak`, the same in every channel but for a phase step.
inline std::vector<int16_t> Sine(double hz, double peak, uint32_t rate, size_t frames,
                                 int channels = 1) {
  std::vector<int16_t> s(frames * static_cast<size_t>(channels));
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      s[f * channels + c] =
          static_cast<int16_t>(std::lround(peak * std::sin(2 * M_PI * hz * f / rate + c)));
  return s;
}

// Uniform white noise in [-peak, peak].
inline std::vector<int16_t> Noise(int peak, size_t samples, uint32_t seed = 1) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> d(-peak, peak);
  std::vector<int16_t> s(samples);
  for (int16_t& v : s) v = static_cast<int16_t>(d(random));
  return s;
}

// Signal power over error power, in decibels.
inline double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    const double e = static_cast<double>(reference[i]) - decoded[i];
    signal += static_cast<double>(reference[i]) * reference[i];
    noise += e * e;
  }
  return noise == 0 ? 999 : 10 * std::log10(signal / noise);
}

}  // namespace orvo::test
