/*
 * Finds voice files by name, works out their volume and plays them on the voice channel or as
 * background voices. PlayVoice and PlayBackgroundVoice both go through IsFilterMuted,
 * CharacterFactor and FindVoice, then set the volume before starting the sound. They meet in
 * SoundState.voiceOccupied: while it is set, new background voices start silent, and the sound
 * tick decides when they are heard again. FindVoice reports a suppressed voice through
 * voiceSuppressed, which callers must read before the next lookup clears it.
 */
#include "sound/voice.h"

#include <string>

#include "archive/file.h"
#include "platform/audio/sound.h"
#include "platform/files/ov_archive.h"
#include "script/sync_queue.h"
#include "script/variables.h"
#include "sound/channel.h"
#include "sound/volume.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "state/sound/sound_state.h"

namespace orvo {

namespace {

constexpr std::string_view kVoicePrefix = "CV: ";
constexpr int kSecondVoiceSet = 1;  // ov_cv2
constexpr std::string_view kNameVariantSuffix = "X";

int32_t Setting(int n) { return Variables.g[static_cast<size_t>(n)]; }

bool Holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The handles keep playing at volume 0, so a looped background voice is further along when
// RestoreBackgroundVoices makes it audible.
void SilenceBackgroundVoices() {
  for (size_t i = 0; i < kBackgroundVoices; ++i)
    if (SoundState.backgroundVoice[i] >= 0)
      SetChannelVolume(SoundState.backgroundVoice[i], 0, &SoundState.backgroundVoiceLevel[i]);
}

}  // namespace

bool IsFilterMuted(std::string_view name) {
  const uint32_t mask = static_cast<uint32_t>(Setting(G::filterMuteMask));
  for (int i = 0; i < kVoiceFilterCount; ++i) {
    const std::string& pattern = SoundSettings.filters[static_cast<size_t>(i)].pattern;
    if ((mask & (uint32_t{1} << i)) == 0 || pattern.empty()) continue;
    const size_t at = name.find(pattern);
    if (at == std::string_view::npos) continue;
    // find gives the first occurrence, so position 0 means the name starts with the pattern.
    // Pattern "AB" in "XAB01" is found at 1: muted when matching anywhere, not when matching at
    // the start.
    if (SoundSettings.filterMatchAtStart == 0 || at == 0) return true;
  }
  return false;
}

int CharacterFactor(std::string_view name) {
  const std::string upper = platform::UpperCaseCp932(name);
  for (int i = 0; i < kVoiceGroupCount; ++i) {
    const std::string& group = Config.voiceGroupNames[static_cast<size_t>(i)];
    // The first empty group name ends the list, so groups after a gap are not reached. The filters
    // below skip gaps instead.
    if (group.empty()) break;
    // Example: a group factor of 200 with a volume of 128 gives 200 * 128 / 255 = 100.
    if (Holds(upper, group))
      return Config.voiceGroupFactors[static_cast<size_t>(i)] * Setting(G::VoiceVolume(i)) / 255;
  }
  for (int i = 0; i < kVoiceFilterCount; ++i) {
    const VoiceFilter& filter = SoundSettings.filters[static_cast<size_t>(i)];
    // An empty pattern is no filter (it would hold every name).
    if (filter.pattern.empty() || !Holds(upper, filter.pattern)) continue;
    // A linked filter borrows the volume of the filter it names. One step is followed, not a chain
    // of links.
    const int own = filter.linkedTo >= 0 ? filter.linkedTo : i;
    return Setting(G::VoiceVolume(own));
  }
  return 256;
}

double VoiceStretch() {
  const int speed = Setting(G::voiceSpeed);
  // The halving is integer division, so speed 1 still gives 1.0. Speed 100 gives 205 / 255, about
  // 0.8 of the length.
  return speed == 0 ? 1.0 : (255 - speed / 2) / 255.0;
}

int FindVoice(std::string_view name) {
  SoundState.voiceSuppressed = 0;
  BeginSoundLookup();
  const double stretch = VoiceStretch();
  const std::string file = std::string(name) + ".ogg";
  int handle = -1;
  (void)NewestFirst(Archives.voices, [&](const PrefixedArchive& archive) {
    if (!archive.present) return false;
    handle = LoadSoundOfSet(archive.prefix, file, name, stretch);
    if (handle < 0) return false;
    // The set is recognised by its address, so the archive must be taken by reference; a copy
    // would not match.
    if (&archive == &Archives.voices[kSecondVoiceSet] && Setting(G::suppressSecondVoiceSet) != 0) {
      ReleaseChannel(&handle);
      handle = -1;
      SoundState.voiceSuppressed = 1;
    }
    // Also reached with handle -1 for a suppressed voice: the search ends there rather than
    // falling back to another set's recording.
    return true;
  });
  return handle;
}

int PlayVoice(std::string_view name) {
  // Tested before any state changes, so a refused voice leaves the current one and its factor
  // untouched.
  if (IsFilterMuted(name) || Muted(MuteRule::Voice)) return VoiceResult::Skipped;
  // Taken from the plain name, even if the file with the suffix is the one played.
  SoundState.voiceFactor = CharacterFactor(name);
  ReleaseChannel(&SoundState.voice);
  SoundState.voiceName.clear();
  SoundState.voicePlaying = 0;
  if (name.empty()) return VoiceResult::Skipped;
  int handle = -1;
  // Changed character names have voice files of their own, NAME + "X".
  if (SystemFlags[S::namesChanged] != 0)
    handle = FindVoice(std::string(name) + std::string(kNameVariantSuffix));
  if (handle < 0) {
    // This second lookup clears voiceSuppressed, so a suppressed variant does not stop the plain
    // name from being tried.
    handle = FindVoice(name);
    if (SoundState.voiceSuppressed != 0) return VoiceResult::Skipped;
    if (handle < 0) {
      ReportMissingSound(kVoicePrefix, name);
      return VoiceResult::Missing;
    }
  }
  SilenceBackgroundVoices();
  SoundState.voice = handle;
  // Marks the channel as in use until StopVoiceFaded, not until the sound ends.
  // DuckBackgroundVoices relies on this to bring the background voices back.
  SoundState.voiceOccupied = 1;
  SoundState.voiceName = std::string(name);
  SetChannelVolume(handle,
                   ScaleVolume(WithFactor(VolumeOf(ChannelKind::Voice), SoundState.voiceFactor)),
                   &SoundState.voiceLevel);
  (void)platform::PlaySound(handle, platform::SoundPlay::Once);
  // Set here so that a wait begun in the same pass already sees the voice.
  SoundState.voicePlaying = IsVoicePlaying() ? 1 : 0;
  ClearSyncQueue();  // SYNC entries were timed from the voice before
  return VoiceResult::Playing;
}

void StopVoiceFaded() {
  // An unoccupied channel returns early, which makes repeated calls harmless.
  if (SoundState.voiceOccupied == 0) return;
  FadeAndRelease(&SoundState.voice, SoundState.voiceLevel);
  SoundState.voiceOccupied = 0;
  SoundState.voiceName.clear();
  SoundState.voicePlaying = 0;
  // Comes after the fade, so the background voices return once the voice has gone.
  RestoreBackgroundVoices();
}

bool IsVoicePlaying() { return SoundState.voice >= 0 && platform::SoundPlaying(SoundState.voice); }

int BackgroundVoiceVolume(size_t i) {
  return ScaleVolume(
      WithFactor(VolumeOf(ChannelKind::BackgroundVoice), SoundState.backgroundVoiceFactors[i]));
}

void RestoreBackgroundVoices() {
  for (size_t i = 0; i < kBackgroundVoices; ++i)
    if (SoundState.backgroundVoice[i] >= 0)
      SetChannelVolume(SoundState.backgroundVoice[i], BackgroundVoiceVolume(i),
                       &SoundState.backgroundVoiceLevel[i]);
}

void PlayBackgroundVoice(std::string_view text) {
  StopBackgroundVoices();
  if (text.empty() || text == "OFF" || Muted(MuteRule::BackgroundVoice)) return;
  const size_t dot = text.find('.');
  // The first dot splits the text: "A.B.C" gives "A" and "B.C". Without a dot, substr takes the
  // whole text and the second part is empty.
  const std::string_view parts[kBackgroundVoices] = {
      text.substr(0, dot), dot == std::string_view::npos ? "" : text.substr(dot + 1)};
  const bool once =
      dot == std::string_view::npos && GameState.overlayScreen == OverlayScreen::Config;
  for (size_t i = 0; i < kBackgroundVoices; ++i) {
    const std::string_view part = parts[i];
    if (part.empty() || IsFilterMuted(part)) continue;
    SoundState.backgroundVoiceFactor = CharacterFactor(part);
    SoundState.backgroundVoiceFactors[i] = SoundState.backgroundVoiceFactor;
    const int handle = FindVoice(part);
    // A suppressed part is passed over and the next one tried. A missing part ends the call
    // instead, leaving a first voice that has already started playing.
    if (SoundState.voiceSuppressed != 0) continue;
    if (handle < 0) {
      ReportMissingSound(kVoicePrefix, part);
      return;
    }
    SoundState.backgroundVoice[i] = handle;
    // If the voice has in fact ended, the next ducking step raises this from 0.
    SetChannelVolume(handle, SoundState.voiceOccupied != 0 ? 0 : BackgroundVoiceVolume(i),
                     &SoundState.backgroundVoiceLevel[i]);
    (void)platform::PlaySound(handle, once ? platform::SoundPlay::Once : platform::SoundPlay::Loop);
  }
}

void StopBackgroundVoices() {
  for (size_t i = 0; i < kBackgroundVoices; ++i) {
    ReleaseChannel(&SoundState.backgroundVoice[i]);
    SoundState.backgroundVoiceLevel[i] = 0;
  }
}

}  // namespace orvo
