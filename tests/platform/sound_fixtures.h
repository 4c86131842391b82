#pragma once
// Sounds built in code for the sound tests and benchmarks, and the measures
// they are judged by.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <span>
#include <vector>

#include "platform/audio/sound_codec.h"

namespace orvo::test {

// A sine of `hz` at `amplitude` (of 32767), the same in every channel.
inline platform::DecodedSound Sine(int rateHz, int channels, double hz, double amplitude,
                                   int64_t frames) {
  platform::DecodedSound sound{rateHz, channels, {}};
  sound.samples.resize(static_cast<size_t>(frames) * channels);
  for (int64_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * std::numbers::pi * hz * i / rateHz);
    for (int c = 0; c < channels; ++c)
      sound.samples[i * channels + c] = static_cast<int16_t>(std::lround(v));
  }
  return sound;
}

// Stereo frames whose values name their position: left 16 × i − 16000,
// right its negative, so any played frame tells where it came from.
inline int16_t RampLeft(int64_t i) { return static_cast<int16_t>(16 * i - 16000); }
inline platform::DecodedSound Ramp(int rateHz, int64_t frames) {
  platform::DecodedSound sound{rateHz, 2, {}};
  for (int64_t i = 0; i < frames; ++i) {
    sound.samples.push_back(RampLeft(i));
    sound.samples.push_back(static_cast<int16_t>(-RampLeft(i)));
  }
  return sound;
}

inline std::vector<uint8_t> WavOf(const platform::DecodedSound& sound) {
  std::vector<uint8_t> bytes;
  if (!platform::EncodeWav(sound, &bytes)) std::abort();  // a fixture of our own
  return bytes;
}

inline std::vector<uint8_t> OggOf(const platform::DecodedSound& sound) {
  std::vector<uint8_t> bytes;
  if (!platform::EncodeOggVorbis(sound, 0.4f, &bytes)) std::abort();  // a fixture of our own
  return bytes;
}

// One channel of interleaved stereo, frames [from, to).
inline std::vector<int16_t> Channel(std::span<const int16_t> stereo, int channel, size_t from,
                                    size_t to) {
  std::vector<int16_t> out;
  for (size_t i = from; i < to && 2 * i + 1 < stereo.size(); ++i)
    out.push_back(stereo[2 * i + channel]);
  return out;
}

inline double Rms(std::span<const int16_t> samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / samples.size());
}

// Sign changes per second: twice the frequency of a pure tone.
inline double ZeroCrossingRate(std::span<const int16_t> samples, int rateHz) {
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  return samples.size() > 1 ? crossings * static_cast<double>(rateHz) / (samples.size() - 1) : 0;
}

// Amplitude (as a sample value) of the `hz` tone in `samples` at `rateHz`:
// twice the magnitude of its discrete Fourier coefficient over the span.
// Tones whose periods fit the span a whole number of times do not leak into
// one another (2205 Hz and its multiples over 20-frame multiples at 44100 Hz).
inline double ToneAmplitude(std::span<const int16_t> samples, double hz, int rateHz = 44100) {
  if (samples.empty()) return 0;
  double re = 0, im = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / rateHz;
    re += samples[i] * std::cos(phase);
    im -= samples[i] * std::sin(phase);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(samples.size());
}

inline int Peak(std::span<const int16_t> samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Index of the last frame that is not silent, plus one.
inline size_t SoundingFrames(std::span<const int16_t> samples) {
  size_t end = 0;
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0) end = i + 1;
  return end;
}

}  // namespace orvo::test
