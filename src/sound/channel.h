#pragma once
// What every channel of the sound module does with its platform handles:
// set a volume and remember it, release a handle quietly or with the short
// fade, and load effects and voices by name from their archive sets.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

// Sets the handle's volume (clamped to 0..255) and keeps it in *level.
void SetChannelVolume(int handle, int volume, int32_t* level = nullptr);
// Stops and deletes the handle; *handle becomes -1.
void ReleaseChannel(int* handle);
// Lowers the handle from ScaleVolume(value) to 0 in 33 steps of 1 ms, then
// stops and deletes it (*handle becomes -1). Blocks about 33 ms.
void FadeAndRelease(int* handle, int value);

// Finds an effect in the effect archive sets 3, 2, 1 (ov_se3\, ov_se2\,
// ov_se\) and loads it at normal speed: -1 when no set holds it. ".ogg" is
// added unless the upper-cased name contains ".MP3".
int FindEffect(std::string_view name);

// "PREFIX: " + name + " がない", reported on the script error report.
void ReportMissingSound(std::string_view prefix, std::string_view name);
// The prefix of the reports of missing effects and loops.
inline constexpr std::string_view kEffectPrefix = "SE: ";

// "%02d" of n, as the entry and file names of numbered sounds write it.
std::string TwoDigits(int n);

}  // namespace orvo
