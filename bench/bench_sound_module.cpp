// The sound module: the sound tick with every channel busy (against the
// 16 ms of a frame), the start latency of a script's SE, and the decoding
// speed of the two music forms on the same ten seconds of music.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "../tests/platform/sound_fixtures.h"
#include "archive/file.h"
#include "platform/audio/loopback_mix.h"
#include "platform/audio/sound.h"
#include "platform/backends/backend.h"
#include "platform/backends/headless.h"
#include "platform/files/files.h"
#include "platform/render/soft_image.h"
#include "script/commands.h"
#include "script/image/opcodes.h"
#include "script/variables.h"
#include "sound/effects.h"
#include "sound/loops.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "sound/sound_commands.h"
#include "sound/voice.h"
#include "sound/volume.h"
#include "sound/wady/wady.h"
#include "sound/wady/wady_encode.h"
#include "state/engine/global.h"
#include "state/sound/sound_state.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

constexpr double kFrameNs = 16e6;
constexpr int kRate = 44100;

// Ten seconds of stereo music: two tones, a swell and a little noise.
const platform::DecodedSound& Music() {
  static const platform::DecodedSound sound = [] {
    platform::DecodedSound s{kRate, 2, {}};
    std::mt19937 random(5);
    std::normal_distribution<double> hiss(0, 300);
    for (int i = 0; i < 10 * kRate; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double v = (0.6 + 0.4 * std::sin(2 * M_PI * 0.3 * t)) *
                       (7000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 1375 * t));
      s.samples.push_back(static_cast<int16_t>(v + hiss(random)));
      s.samples.push_back(static_cast<int16_t>(-v + hiss(random)));
    }
    return s;
  }();
  return sound;
}

const std::vector<uint8_t>& WadyEntry() {
  static const std::vector<uint8_t> entry = [] {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!EncodeWady(Music().samples, 2, kRate, {}, &bytes, &error)) bytes.clear();
    return bytes;
  }();
  return entry;
}

// A game folder in the private temporary folder: effects and voices in
// their folder form, one WADY music entry; the sound module started on the
// headless loopback device at full volume.
void StartGame() {
  platform::UseBackend(platform::FindBackend("headless"));
  platform::ResetHeadless();
  const fs::path dir = platform::TempFolder() / "bench_sound_module";
  fs::create_directories(dir / "ov_se");
  fs::create_directories(dir / "ov_cv");
  const auto write = [](const fs::path& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  };
  const std::vector<uint8_t> tenSeconds = test::WavOf(test::Sine(kRate, 2, 300, 4000, 10 * kRate));
  for (const char* name : {"AMB", "SSE01", "LONG"})
    write(dir / "ov_se" / (std::string(name) + ".ogg"), tenSeconds);
  write(dir / "ov_se" / "BELL.ogg", test::OggOf(test::Sine(kRate, 2, 700, 6000, kRate / 2)));
  write(dir / "ov_cv" / "HA01.ogg", tenSeconds);
  write(dir / "music.ovd", WadyEntry());
  platform::SetGameFolder(dir);
  ResetSoundAtStartup();
  Archives = {};
  Archives.effects[0] = {true, "ov_se\\"};
  Archives.voices[0] = {true, "ov_cv\\"};
  Catalog& music = Archives.streamedMusic;
  music.path = dir / "music.ovd";
  music.present = true;
  music.names = {"M01"};
  music.offsets = {0};
  music.lengths = {static_cast<uint32_t>(WadyEntry().size())};
  music.BuildIndex();
  Archives.streamedMusicInUse = true;
  InputState.windowActive = 1;
  for (int g = 0; g < kFixedVolumeCount; ++g) Variables.g[G::FixedVolume(g)] = 255;
  (void)StartSound();
}

// Every channel busy: the stream, the voice over two background voices
// (ducking them and, by S2, the loops), the effect, eight loops whose
// envelopes move every tick, the system ring and the pool full.
void FillEveryChannel() {
  SystemFlags[S::loopDucking] = 3;
  PlayMusic(1);
  PlayBackgroundVoice("HA01.HA01");
  (void)PlayVoice("HA01");
  PlayEffect("LONG");
  for (int ch = 0; ch < kLoopChannels; ++ch) FadeInLoop("AMB", ch, 30000);
  for (int i = 0; i < kSystemRingSlots; ++i) PlaySystemSound(1);
  for (int i = 0; i < kPoolSlots; ++i) PlayPooled("LONG");
}

void KeepEnvelopesMoving() {
  for (size_t ch = 0; ch < kLoopChannels; ++ch) {
    SoundState.loopEnvelope[ch] = 0;
    SoundState.loopStep[ch] = kEnvelopeFull / 500;
  }
}

void FrameShare(benchmark::State& state) {
  // Seconds per iteration as a percentage of a 16 ms frame.
  state.counters["frame_share_pct"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameNs * 1e-9 / 100,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0) 0: the tick alone (no time passes, so nothing ends and no block
// is refilled); 1: a whole pass of sound, the tick and then 16 ms mixed by
// the loopback device (25 sources) with the stream refilled as its blocks
// play out.
void BM_SoundEveryChannelBusy(benchmark::State& state) {
  StartGame();
  FillEveryChannel();
  const bool mix = state.range(0) != 0;
  platform::SoftImage frame;
  int ticks = 0;
  for (auto _ : state) {
    SoundTick();
    if (mix) platform::ActiveBackend().present(frame);
    if (++ticks % 400 == 0) KeepEnvelopesMoving();
  }
  FrameShare(state);
  ShutdownSound();
  platform::CloseSoundDevice();
}
BENCHMARK(BM_SoundEveryChannelBusy)
    ->ArgName("mixed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// A script's SE (the command with its file found, loaded and decoded) up to
// the mix of the same pass: passes_to_first_sample 0 means the effect is
// heard within the next frame.
void BM_EffectStartLatency(benchmark::State& state) {
  StartGame();
  InstallSoundCommands();
  ScriptSlot slot;
  slot.code = {7, 0, 3, Opcode::Se, 0, 0};  // line 7: SE string 0
  slot.codeSize = static_cast<uint32_t>(slot.code.size());
  slot.strings = {"BELL"};
  const auto runSe = [&] {
    OperandReader r;
    r.slot = &slot;
    r.pc = 4;
    r.opcode = Opcode::Se;
    r.length = 3;
    return CommandTable[Opcode::Se](r);
  };
  // Measured once: the pass whose mix first holds the effect.
  platform::SoftImage frame;
  platform::KeepHeadlessAudio(true);
  platform::ActiveBackend().present(frame);
  const size_t before = platform::KeptLoopbackMix().size();
  runSe();
  int passes = 0;
  for (;; ++passes) {
    platform::ActiveBackend().present(frame);
    const std::vector<int16_t> mix = platform::KeptLoopbackMix();
    bool heard = false;
    for (size_t i = before; i < mix.size(); ++i) heard = heard || mix[i] != 0;
    if (heard || passes > 10) break;
  }
  platform::KeepHeadlessAudio(false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(runSe());
    platform::ActiveBackend().present(frame);
  }
  state.counters["passes_to_first_sample"] = passes;
  ShutdownSound();
  platform::CloseSoundDevice();
}
BENCHMARK(BM_EffectStartLatency)->Unit(benchmark::kMicrosecond);

// Seconds of sound decoded per second of one core, the same music as OGG
// Vorbis (libvorbisfile) and as WADY.
void BM_DecodeTenSecondsOgg(benchmark::State& state) {
  const std::vector<uint8_t> ogg = test::OggOf(Music());
  platform::DecodedSound out;
  for (auto _ : state) {
    if (!platform::DecodeSound(ogg, &out, nullptr)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(out.samples.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeTenSecondsOgg)->Unit(benchmark::kMillisecond);

void BM_DecodeTenSecondsWady(benchmark::State& state) {
  WadyHeader header;
  std::span<const uint8_t> coded;
  std::string error;
  if (!ParseWady(WadyEntry(), &header, &coded, &error)) {
    state.SkipWithError("entry");
    return;
  }
  std::vector<int16_t> pcm(coded.size());
  for (auto _ : state) {
    if (!DecodeWadyRange(header, coded, 0, header.frames, pcm)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["x_realtime"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeTenSecondsWady)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
