#pragma once
// Voices: found by name in the voice archive sets (ov_cv10\ down to ov_cv\,
// each an archive or a folder of that name), given their per-character
// volume and playback speed, and played on the single voice channel or as
// one of the two background voices.
//
// Character groups (the configuration file) and voice filters (the system
// settings script) share the volume variables G10 + i. Filters also mute:
// bit i of G45 refuses voices whose name holds filter i's pattern.
#include <cstddef>
#include <string_view>

namespace orvo {

// Bit of G45 set for a filter whose pattern the name holds (case-sensitive;
// only at its start when the system settings ask so).
bool IsFilterMuted(std::string_view name);
// 0..256: the first character group whose name the upper-cased name holds
// (group factor × its volume / 255), else the first filter (its volume, or
// that of the filter it links to), else 256.
int CharacterFactor(std::string_view name);
// Time-stretch factor of voices loaded now: 1 at G43 = 0, else
// (255 − G43 / 2) / 255 (a shorter sound: faster speech, same pitch).
double VoiceStretch();
// Loads the voice from the highest voice set that holds NAME.ogg; -1 when
// none does, or when that set is the second one while G59 is set (then
// SoundState.voiceSuppressed is 1).
int FindVoice(std::string_view name);

namespace VoiceResult {
enum : int { Missing = -1, Playing = 0, Skipped = 1 };
}
// Plays the voice on the voice channel (the voice tags of message text call
// this too). Skipped: filter-muted or the voice switched off (the voice
// playing goes on), an empty name or a suppressed voice (the voice playing
// is cut). Missing: reported "CV: NAME がない". A new voice cuts the last one
// without a fade; while the channel is occupied background voice A is
// silent.
int PlayVoice(std::string_view name);
// Fades the voice out (about 33 ms) and empties the channel; background
// voices get their volume back.
void StopVoiceFaded();
bool IsVoicePlaying();

// One voice name, or two joined by "." (A and B), played looped (a single
// one once while the configuration screen is open); "" or "OFF" only stops.
void PlayBackgroundVoice(std::string_view text);
void StopBackgroundVoices();
// Background voice i's volume with its own per-character factor.
int BackgroundVoiceVolume(size_t i);
// Both background voices, where present, at that volume (after a voice).
void RestoreBackgroundVoices();

}  // namespace orvo
