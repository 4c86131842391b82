// Sound: OGG Vorbis decoding speed, time stretching, the time a music track's
// load holds the calling thread, and the cost of mixing one 16 ms headless
// frame with 16 busy sources on the loopback device.
#include <benchmark/benchmark.h>

#include <random>

#include "../tests/platform/sound_fixtures.h"
#include "platform/audio/sound.h"
#include "platform/audio/time_stretch.h"
#include "platform/backends/backend.h"
#include "platform/backends/headless.h"
#include "platform/render/soft_image.h"

namespace orvo {
namespace {

constexpr int kSeconds = 10;

// Ten seconds of 44100 Hz stereo: two tones and a little noise, the kind of
// busy signal music is.
const platform::DecodedSound& Music() {
  static const platform::DecodedSound sound = [] {
    platform::DecodedSound s = test::Sine(44100, 2, 220, 8000, 44100 * kSeconds);
    const platform::DecodedSound high = test::Sine(44100, 2, 1375, 3000, 44100 * kSeconds);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-600, 600);
    for (size_t i = 0; i < s.samples.size(); ++i)
      s.samples[i] = static_cast<int16_t>(s.samples[i] + high.samples[i] + noise(random));
    return s;
  }();
  return sound;
}

void BM_DecodeOgg(benchmark::State& state) {
  const std::vector<uint8_t> ogg = test::OggOf(Music());
  platform::DecodedSound out;
  for (auto _ : state) {
    if (!platform::DecodeSound(ogg, &out, nullptr)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.samples.data());
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(
      static_cast<double>(kSeconds), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ogg.size()));
}
BENCHMARK(BM_DecodeOgg)->Unit(benchmark::kMillisecond);

// A three-minute music track as the platform music mode loads it: the time
// LoadSoundMemory keeps the calling thread (the game's main loop), with the
// decode done before it returns (range(0) = 0, headless) or left to the
// worker (1, the window).
void BM_LoadMusicTrack(benchmark::State& state) {
  static const std::vector<uint8_t> ogg = [] {
    platform::DecodedSound track{44100, 2, {}};
    for (int i = 0; i < 18; ++i)
      track.samples.insert(track.samples.end(), Music().samples.begin(), Music().samples.end());
    std::vector<uint8_t> bytes;
    if (!platform::EncodeOggVorbis(track, 0.3f, &bytes)) bytes.clear();
    return bytes;
  }();
  platform::UseBackend(platform::FindBackend("headless"));
  platform::ResetHeadless();
  platform::ForceBackgroundSoundDecodes(state.range(0) != 0);
  for (auto _ : state) {
    const int handle = platform::LoadSoundMemory(ogg);
    if (handle < 0) state.SkipWithError("load failed");
    state.PauseTiming();
    platform::DeleteSound(handle);
    state.ResumeTiming();
  }
  platform::ForceBackgroundSoundDecodes(false);
  state.counters["ogg_kib"] = static_cast<double>(ogg.size()) / 1024;
}
BENCHMARK(BM_LoadMusicTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A one-second voice line made 0.5 times as long (twice the tempo).
void BM_StretchVoice(benchmark::State& state) {
  const platform::DecodedSound voice = test::Sine(44100, 1, 180, 9000, 44100);
  platform::DecodedSound out;
  for (auto _ : state) {
    if (!platform::StretchSound(voice, 0.5, &out)) state.SkipWithError("stretch failed");
    benchmark::DoNotOptimize(out.samples.data());
  }
  state.counters["audio_s_per_s"] =
      benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StretchVoice)->Unit(benchmark::kMillisecond);

// One headless present mixes 16 ms (705.6 frames) of 16 looping sources;
// range(0) = 1 gives half of them 22050 Hz, so they are resampled.
void BM_MixFrame16Sources(benchmark::State& state) {
  platform::UseBackend(platform::FindBackend("headless"));
  platform::ResetHeadless();
  if (!platform::OpenSoundDevice()) {
    state.SkipWithError("no loopback device");
    return;
  }
  std::vector<int> handles;
  for (int i = 0; i < 16; ++i) {
    const int rate = state.range(0) && i % 2 ? 22050 : 44100;
    const int handle = platform::LoadSoundMemory(
        test::WavOf(test::Sine(rate, 1 + i % 2, 200.0 + 37 * i, 1500, rate * 2)));
    platform::SetSoundVolume(handle, 100 + 9 * i);
    if (!platform::PlaySound(handle, platform::SoundPlay::Loop)) state.SkipWithError("no play");
    handles.push_back(handle);
  }
  platform::SoftImage frame;
  for (auto _ : state) platform::ActiveBackend().present(frame);
  for (int handle : handles) platform::DeleteSound(handle);
  platform::CloseSoundDevice();
  platform::ResetHeadless();
}
BENCHMARK(BM_MixFrame16Sources)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvo
