/*
 * Stretches 16-bit sound in time by running it through SoundTouch in float chunks. The factor is
 * clamped first, and a factor of 1 or an empty sound is copied straight through. Otherwise each
 * chunk is put in and whatever is ready is drained at once; a flush then brings out the rest,
 * before the result is fitted to the target length and handed to the caller.
 */
#include "platform/audio/time_stretch.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace orvo::platform {

double ClampStretch(double stretch) {
  if (!std::isfinite(stretch)) return 1.0;
  return std::clamp(stretch, kMinStretch, kMaxStretch);
}

bool StretchSound(const DecodedSound& in, double stretch, DecodedSound* out) {
  stretch = ClampStretch(stretch);
  if (stretch == 1.0 || in.Frames() == 0) {
    *out = in;
    return true;
  }
  const int channels = in.channels;
  // At least one frame remains: 1 frame at 0.25 would round to 0.
  const int64_t targetFrames =
      std::max<int64_t>(1, std::llround(static_cast<double>(in.Frames()) * stretch));
  try {
    soundtouch::SoundTouch stretcher;
    stretcher.setSampleRate(static_cast<unsigned>(in.rateHz));
    stretcher.setChannels(static_cast<unsigned>(channels));
    // Tempo is the inverse of duration: a stretch of 2 needs tempo 0.5.
    stretcher.setTempo(1.0 / stretch);

    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(targetFrames) * channels);
    constexpr int kChunkFrames = 4096;
    std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * channels);
    auto receive = [&] {
      for (;;) {
        const unsigned got = stretcher.receiveSamples(chunk.data(), kChunkFrames);
        if (got == 0) break;
        for (size_t i = 0; i < got * static_cast<size_t>(channels); ++i) {
          // Full scale 1.0 becomes 32768, one more than int16_t holds, so it is cut to 32767
          // before the cast.
          const float scaled = std::clamp(chunk[i] * 32768.0f, -32768.0f, 32767.0f);
          samples.push_back(static_cast<int16_t>(std::lrint(scaled)));
        }
      }
    };
    for (int64_t start = 0; start < in.Frames(); start += kChunkFrames) {
      const int n = static_cast<int>(std::min<int64_t>(kChunkFrames, in.Frames() - start));
      for (size_t i = 0; i < static_cast<size_t>(n) * channels; ++i)
        chunk[i] = in.samples[start * channels + i] / 32768.0f;
      stretcher.putSamples(chunk.data(), static_cast<unsigned>(n));
      receive();
    }
    stretcher.flush();
    receive();
    // flush() pads the tail with silence to push the last samples out; the
    // result is cut (or padded) to the stretched length.
    samples.resize(static_cast<size_t>(targetFrames) * channels, 0);
    out->rateHz = in.rateHz;
    out->channels = channels;
    out->samples = std::move(samples);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace orvo::platform
