#pragma once
// The WADY encoder: 16-bit PCM, mono or stereo, to a whole entry.
//
// Each sample gets the code whose decoded value lies nearest to it: the
// nearest scaled delta from the encoder's own copy of the decoder's
// predictor (so errors never add up), or an absolute code (multiples of 512)
// where that is nearer. Deltas that would wrap the predictor are not used.
// The scale is the one whose encoding has the least squared error (searched
// on a sample of the sound for long ones), unless the caller fixes it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvo {

struct WadyEncodeOptions {
  // The loop, in frames: [loopStartFrame, loopEndFrame); loopEndFrame 0
  // means the end of the sound. A loop to the end is stored as 0.
  uint32_t loopStartFrame = 0;
  uint32_t loopEndFrame = 0;
  // 1..255 fixes the delta scale; 0 chooses it.
  int scale = 0;
};

// `pcm` holds whole frames, channels 1 or 2 interleaved, at `rate` Hz
// (rate × channels at most 88,200). The header carries the loop and the
// decoder's predictors at the loop start, so a wrap continues exactly as the
// first pass did. False with *error (no file name) for a bad layout, an empty
// sound, a loop outside it, or more than 4 GiB of coded data.
[[nodiscard]] bool EncodeWady(std::span<const int16_t> pcm, int channels, uint32_t rate,
                              const WadyEncodeOptions& options, std::vector<uint8_t>* out,
                              std::string* error);

// Loop points given by hand, in frames; each replaces the WAV's own.
struct WadyLoopChoice {
  std::optional<uint32_t> startFrame;
  std::optional<uint32_t> endFrame;
};

// A WAV or OGG Vorbis file (looped_sound.h) as a WADY entry, looping over the
// WAV's "smpl" loop when it has one, else over the whole sound, with `choice`
// applied on top.
[[nodiscard]] bool EncodeSoundFileAsWady(std::span<const uint8_t> file,
                                         const WadyLoopChoice& choice, std::vector<uint8_t>* out,
                                         std::string* error);

}  // namespace orvo
