#pragma once
// 16-bit PCM WAV files, the plain-sound side of the WADY tools: read for
// encoding, written for decoding. A loop travels in a "smpl" chunk (its
// first loop; the end sample there is the last one played).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvo {

struct WavSound {
  int channels = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;  // whole frames, interleaved
  bool hasLoop = false;
  uint32_t loopStartFrame = 0;  // the loop is [start, end)
  uint32_t loopEndFrame = 0;
};

// A RIFF WAVE file with 16-bit PCM ("fmt " format 1, or the extensible
// format with the PCM subformat) of any channel count. False with *error (no
// file name) for anything else, a chunk passing the end of the file, or a
// loop that is empty or passes the sound.
[[nodiscard]] bool ReadWav(std::span<const uint8_t> file, WavSound* sound, std::string* error);

// "RIFF", "fmt " (PCM), "data", and "smpl" when the sound has a loop.
std::vector<uint8_t> WriteWav(const WavSound& sound);

}  // namespace orvo
