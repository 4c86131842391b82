// Sound file decoding of arbitrary bytes (OGG Vorbis and WAV): never a read
// outside them, and a decoded sound always has a format the mixer takes.
#include <cstdlib>
#include <span>

#include "platform/audio/sound_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvo::platform::DecodedSound sound;
  std::string error;
  if (!orvo::platform::DecodeSound(std::span<const uint8_t>(data, size), &sound, &error)) return 0;
  if (sound.channels < 1 || sound.channels > 2) std::abort();
  if (sound.rateHz < orvo::platform::kMinSoundRateHz ||
      sound.rateHz > orvo::platform::kMaxSoundRateHz)
    std::abort();
  if (sound.samples.empty() || sound.samples.size() % sound.channels != 0) std::abort();
  if (sound.samples.size() * 2 > orvo::platform::kMaxDecodedSoundBytes) std::abort();
  return 0;
}
