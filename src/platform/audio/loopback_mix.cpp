/*
 * Carries the loopback output forward to a clock time in chunks and hands each chunk to an
 * optional in-memory WAV and an optional listener. Both advance calls meet in RenderTo, which
 * works on the one shared `mix` state. That state has no lock, so everything here belongs on one
 * thread. Sizes and frame counts come from the WAV buffer itself, which starts with header room
 * that is filled in only when the file is written.
 */
#include "platform/audio/loopback_mix.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/audio/al_output.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/sound_codec.h"
#include "platform/files/byte_order.h"
#include "platform/files/files.h"

namespace orvo::platform {
namespace {

constexpr int kRenderChunkFrames = 4096;
// Kept samples are 16-bit, so a stereo frame takes 4 bytes, and the cap below rounds 4294967259
// down to 4294967256 to end on a whole frame.
constexpr int kBytesPerFrame = kMixChannels * 2;
// A WAV file's sizes are 32-bit: the data may take 2^32 - 1 - 36 bytes.
constexpr uint64_t kMaxKeptBytes = (uint64_t{UINT32_MAX} - 36) / kBytesPerFrame * kBytesPerFrame;

struct LoopbackMix {
  int64_t framesRendered = 0;
  int64_t renderedToMs = 0;  // the clock time the mix reaches, ahead of it after waits
  bool keep = false;
  bool overflow = false;  // the kept mix outgrew a WAV file or memory
  // A WAV file in the making: room for the header, then the kept frames.
  std::vector<uint8_t> wav = std::vector<uint8_t>(kWavHeaderBytes);
  std::vector<float> scratch = std::vector<float>(kRenderChunkFrames * kMixChannels);
};

LoopbackMix mix;
// Lives outside LoopbackMix because a reset replaces that whole struct.
LoopbackMixListener mixListener = nullptr;

int16_t ToSample(float value) {
  // 0.5 becomes 16384 and -1.0 becomes -32768; 1.0 would scale to 32768, which does not fit, so it
  // is clamped to 32767.
  return static_cast<int16_t>(std::lrint(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

void Keep(const float* samples, int frames) {
  const size_t bytes = static_cast<size_t>(frames) * kBytesPerFrame;
  if (mix.wav.size() - kWavHeaderBytes + bytes > kMaxKeptBytes) {
    mix.overflow = true;
    return;
  }
  try {
    const size_t at = mix.wav.size();
    mix.wav.resize(at + bytes);
    uint8_t* p = mix.wav.data() + at;
    for (int i = 0; i < frames * kMixChannels; ++i, p += 2)
      PutLe16(p, static_cast<uint16_t>(samples ? ToSample(samples[i]) : 0));
  } catch (const std::bad_alloc&) {
    mix.overflow = true;
  }
}

void RenderTo(int64_t ms) {
  // The target comes from the total time, so rounding never adds up: 16 ms gives 7061 / 10 = 706
  // frames and 32 ms gives 1411, leaving 705 for the second pass.
  mix.renderedToMs = std::max(mix.renderedToMs, ms);
  // round(ms × 44.1); × 441 is exact in 64 bits for any run.
  const int64_t target = (mix.renderedToMs * 441 + 5) / 10;
  while (mix.framesRendered < target) {
    const int frames =
        static_cast<int>(std::min<int64_t>(kRenderChunkFrames, target - mix.framesRendered));
    const bool rendered = RenderLoopback(mix.scratch.data(), frames);
    if (mix.keep && !mix.overflow) Keep(rendered ? mix.scratch.data() : nullptr, frames);
    if (mixListener) mixListener(rendered ? mix.scratch.data() : nullptr, frames);
    // Counted even when rendering failed: the loop must end, and silence takes up time like sound.
    mix.framesRendered += frames;
  }
}

}  // namespace

void AdvanceLoopbackMix(int64_t clockMs) { RenderTo(clockMs); }

void AdvanceLoopbackMixAhead(int ms) {
  if (ms > 0) RenderTo(mix.renderedToMs + ms);
}

void ResetLoopbackMix() { mix = LoopbackMix(); }

void SetLoopbackMixListener(LoopbackMixListener listener) { mixListener = listener; }

void KeepLoopbackMix(bool keep) { mix.keep = keep; }

std::vector<int16_t> KeptLoopbackMix() {
  std::vector<int16_t> samples((mix.wav.size() - kWavHeaderBytes) / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(Le16(mix.wav.data() + kWavHeaderBytes + 2 * i));
  return samples;
}

int64_t KeptLoopbackFrames() {
  return static_cast<int64_t>(mix.wav.size() - kWavHeaderBytes) / kBytesPerFrame;
}

bool WriteKeptLoopbackMix(const std::filesystem::path& path) {
  if (mix.overflow) return false;
  PutWavHeader(mix.wav.data(), static_cast<uint32_t>(KeptLoopbackFrames()), kMixRateHz,
               kMixChannels);
  return WriteFileAtomic(path, mix.wav.data(), mix.wav.size());
}

}  // namespace orvo::platform
