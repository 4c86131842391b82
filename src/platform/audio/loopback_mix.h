#pragma once
// The headless run's sound: the loopback mix rendered in step with the
// virtual clock and, on request, kept for a WAV file. Rendering runs whether
// or not anything is kept, so sounds end at the same virtual time either way.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace orvo::platform {

// Renders the mix up to `clockMs` on the virtual clock: the frame count since
// the last reset is round(clockMs × 44.1), so 16 ms passes give 705 or 706
// frames and N passes exactly round(N × 705.6). Silence when no loopback
// output is open. Float samples become 16-bit by rounding to nearest after
// scaling by 32768, clamped.
void AdvanceLoopbackMix(int64_t clockMs);
// Hears every piece of the mix as it is rendered (32-bit float stereo, left
// first; nullptr samples for silence): a recorded window session plays the
// loopback mix through the speakers this way. nullptr: nobody. Kept by a
// reset.
using LoopbackMixListener = void (*)(const float* samples, int frames);
void SetLoopbackMixListener(LoopbackMixListener listener);
// A wait inside a pass (the sound module's short fades block the engine for
// a few milliseconds): `ms` more of the mix rendered at once, ahead of the
// virtual clock, which does not move. The presents that follow render only
// what the clock has not yet passed, so the mix is round(max(clock, time
// rendered ahead) × 44.1) frames long and comes back in step with the clock
// once it has caught up.
void AdvanceLoopbackMixAhead(int ms);
// Back to clock 0, nothing kept, keeping switched off.
void ResetLoopbackMix();
void KeepLoopbackMix(bool keep);
// The kept mix, 44100 Hz stereo, left first.
std::vector<int16_t> KeptLoopbackMix();
int64_t KeptLoopbackFrames();
// The kept mix as a 44100 Hz 16-bit stereo WAV file, written atomically.
[[nodiscard]] bool WriteKeptLoopbackMix(const std::filesystem::path& path);

}  // namespace orvo::platform
