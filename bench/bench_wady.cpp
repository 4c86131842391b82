// WADY decoding speed in seconds of sound per second of one core, whole
// sounds and one-second stream refills, and encoding speed. (For scale:
// libvorbisfile decodes 44,100 Hz stereo at about 370 times real time on the
// development machine.)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "sound/wady/wady.h"
#include "sound/wady/wady_encode.h"
#include "sound/wady/wady_stream.h"

namespace orvo {
namespace {

constexpr uint32_t kRate = 44100;
constexpr int kSeconds = 60;

// A minute of music-like sound: three tones with a slow swell and some noise.
std::vector<int16_t> Music(int channels) {
  std::mt19937 random(3);
  std::normal_distribution<double> hiss(0, 300);
  std::vector<int16_t> pcm(size_t{kRate} * kSeconds * channels);
  for (size_t f = 0; f < pcm.size() / channels; ++f) {
    const double t = static_cast<double>(f) / kRate;
    const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 0.2 * t);
    for (int c = 0; c < channels; ++c) {
      const double v =
          swell * (6000 * std::sin(2 * M_PI * 220 * t + c) + 4000 * std::sin(2 * M_PI * 330 * t) +
                   2000 * std::sin(2 * M_PI * 1760 * t)) +
          hiss(random);
      pcm[f * channels + c] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
  }
  return pcm;
}

struct Entry {
  std::vector<uint8_t> bytes;
  WadyHeader header;
  std::span<const uint8_t> coded;
};

const Entry& Encoded(int channels) {
  static Entry entries[2];
  Entry& e = entries[channels - 1];
  if (e.bytes.empty()) {
    std::string error;
    if (!EncodeWady(Music(channels), channels, kRate, {.loopStartFrame = kRate * 10}, &e.bytes,
                    &error) ||
        !ParseWady(e.bytes, &e.header, &e.coded, &error))
      std::fprintf(stderr, "%s\n", error.c_str());
  }
  return e;
}

void RealTime(benchmark::State& state, double secondsPerIteration) {
  state.counters["x_realtime"] = benchmark::Counter(
      secondsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void DecodeWhole(benchmark::State& state) {
  const Entry& e = Encoded(static_cast<int>(state.range(0)));
  std::vector<int16_t> pcm(e.coded.size());
  for (auto _ : state) {
    if (!DecodeWadyRange(e.header, e.coded, 0, e.header.frames, pcm)) state.SkipWithError("range");
    benchmark::DoNotOptimize(pcm.data());
  }
  RealTime(state, kSeconds);
}
BENCHMARK(DecodeWhole)
    ->Name("Wady/DecodeMinute")
    ->ArgName("channels")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// One refill of the stream: one second decoded into a chunk, across the
// loop point now and then.
void StreamRefill(benchmark::State& state) {
  const Entry& e = Encoded(2);
  std::vector<int16_t> ring(WadyRingSamples(e.header)), chunk(WadyChunkSamples(e.header));
  WadyStream stream;
  if (!StartWadyStream(e.header, e.coded, false, &stream, ring)) state.SkipWithError("start");
  for (auto _ : state) {
    benchmark::DoNotOptimize(RefillWadyChunk(&stream, e.coded, false, chunk));
    benchmark::DoNotOptimize(chunk.data());
  }
  RealTime(state, 1);
}
BENCHMARK(StreamRefill)->Name("Wady/StreamRefillStereo")->Unit(benchmark::kMicrosecond);

// Encoding a minute of stereo: with the scale given, and with the search.
void Encode(benchmark::State& state) {
  const std::vector<int16_t> pcm = Music(2);
  std::vector<uint8_t> out;
  for (auto _ : state) {
    if (!EncodeWady(pcm, 2, kRate, {.scale = static_cast<int>(state.range(0))}, &out, nullptr))
      state.SkipWithError("encode");
    benchmark::DoNotOptimize(out.data());
  }
  RealTime(state, kSeconds);
}
BENCHMARK(Encode)
    ->Name("Wady/EncodeMinuteStereo")
    ->ArgName("scale")
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
