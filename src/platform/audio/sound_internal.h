#pragma once
// What the pieces of the sound service share inside platform/audio.
#include <cstdint>
#include <span>

namespace orvo::platform {

// Drop every AL object of the sound handles or streams (the output is about
// to close); they go on as on a silent device.
void ReleaseSoundsFromOutput();
void ReleaseStreamsFromOutput();

// Fills an AL buffer with 16-bit PCM. Mono is uploaded as two equal channels
// so that every source plays its channels straight to the left and right
// outputs (no panning law). False on an AL error.
[[nodiscard]] bool FillAlBuffer(unsigned buffer, std::span<const int16_t> samples, int channels,
                                int rateHz);
// A source that plays at the given gain, unpanned and unattenuated; 0 when
// AL has none left.
unsigned MakeAlSource(float gain);

}  // namespace orvo::platform
