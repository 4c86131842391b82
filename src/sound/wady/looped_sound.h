#pragma once
// Sound files with a loop, the plain-sound side of the WADY tools: the PCM of
// a WAV or OGG Vorbis file (the platform's sound codec) with the first loop
// of a WAV file's "smpl" chunk; written back as a 16-bit WAV file carrying
// that chunk.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/sound_codec.h"

namespace orvo {

struct LoopedSound {
  platform::DecodedSound sound;
  bool hasLoop = false;
  uint32_t loopStartFrame = 0;  // the loop is [start, end)
  uint32_t loopEndFrame = 0;
};

// False with *error (no file name) when the codec refuses the file, or for a
// "smpl" loop that is empty or passes the sound.
[[nodiscard]] bool ReadLoopedSound(std::span<const uint8_t> file, LoopedSound* out,
                                   std::string* error);

// "RIFF", "fmt " (16-bit PCM), "data", then "smpl" when the sound has a loop.
// False when the codec cannot write the sound (see platform::EncodeWav).
[[nodiscard]] bool WriteLoopedWav(const LoopedSound& sound, std::vector<uint8_t>* out);

}  // namespace orvo
