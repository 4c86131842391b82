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
// Lowers the handle from `level`, the volume it was last given (0..255, as
// the channel's level field keeps it), to 0 in 33 steps of 1 ms, then stops
// and deletes it (*handle becomes -1). Blocks about 33 ms. Starting from the
// level last given keeps a ducked, enveloped or faded sound from jumping up
// before it goes.
void FadeAndRelease(int* handle, int level);

// Finds an effect in the effect archive sets 3, 2, 1 (ov_se3\, ov_se2\,
// ov_se\) and loads it at normal speed: -1 when no set holds it. ".ogg" is
// added unless the upper-cased name contains ".MP3".
int FindEffect(std::string_view name);

// Loads `file` of the archive set with that prefix ("ov_cv\\") for the sound
// NAME. A file that is there but cannot be played is remembered for the
// report of the lookup (the first one found, until BeginSoundLookup).
int LoadSoundOfSet(std::string_view prefix, std::string_view file, std::string_view name,
                   double stretch);
// Starts a lookup by name over the sets (FindEffect and the voice lookup).
void BeginSoundLookup();

// The lookup for NAME found nothing to play: "ov_cv.ovd: NAME: OGG data
// damaged" when a set holds a file it could not play, else "PREFIX: " + name +
// " がない"; reported on the script error report.
void ReportMissingSound(std::string_view prefix, std::string_view name);
// The prefix of the reports of missing effects and loops.
inline constexpr std::string_view kEffectPrefix = "SE: ";

// Reports the decodes that failed after their load returned (the window
// decodes on a worker) as the lookup above would have.
void ReportLateSoundFailures();

// "%02d" of n, as the entry and file names of numbered sounds write it.
std::string TwoDigits(int n);

}  // namespace orvo
