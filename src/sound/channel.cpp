/*
 * Gives the sound channels one way to set, fade and release platform handles and to load sounds by
 * name. A lookup starts with BeginSoundLookup, tries archive sets through LoadSoundOfSet, and ends
 * with a handle or with ReportMissingSound, which reads the damage text the attempts left behind.
 * That text is a single variable, so a report has to come before the next lookup clears it.
 */
#include "sound/channel.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "archive/file.h"
#include "platform/audio/sound.h"
#include "platform/files/ov_archive.h"
#include "script/script_error.h"
#include "sound/volume.h"

namespace orvo {

namespace {

constexpr int kFadeSteps = 32;
// Effects are looked for in the third, second and first effect archive.
constexpr int kEffectSetsSearched = 3;

// What the current lookup found that it could not play: "ov_se.ovd: BELL:
// OGG data damaged"; empty when nothing was.
std::string lookupDamage;

std::string DamageText(const platform::SoundLoadError& e, std::string_view name) {
  return e.place + ": " + std::string(name) + ": " + e.reason;
}

}  // namespace

void SetChannelVolume(int handle, int volume, int32_t* level) {
  volume = std::clamp(volume, 0, platform::kMaxVolume);
  platform::SetSoundVolume(handle, volume);
  if (level) *level = volume;
}

void ReleaseChannel(int* handle) {
  if (*handle < 0) return;
  platform::StopSound(*handle);
  platform::DeleteSound(*handle);
  *handle = -1;
}

void FadeAndRelease(int* handle, int level) {
  if (*handle < 0) return;
  // From 255 the handle gets 255, then 247 (31 * 255 / 32), and so on down to 0. The caller's
  // level field stays as it was, since no level pointer is passed on.
  const int from = std::clamp(level, 0, platform::kMaxVolume);
  for (int n = kFadeSteps; n >= 0; --n) {
    SetChannelVolume(*handle, n * from / kFadeSteps);
    platform::SoundWaitMs(1);
  }
  ReleaseChannel(handle);
}

void BeginSoundLookup() { lookupDamage.clear(); }

int LoadSoundOfSet(std::string_view prefix, std::string_view file, std::string_view name,
                   double stretch) {
  platform::SoundLoadError error;
  const int handle =
      platform::LoadSoundFile(std::string(prefix) + std::string(file), stretch, &error);
  // The first damaged file wins; later ones in the same lookup do not overwrite it.
  if (handle < 0 && error.found && lookupDamage.empty()) lookupDamage = DamageText(error, name);
  return handle;
}

int FindEffect(std::string_view name) {
  BeginSoundLookup();
  std::string file(name);
  if (platform::UpperCaseCp932(name).find(".MP3") == std::string::npos) file += ".ogg";
  int handle = -1;
  (void)NewestFirst(std::span(Archives.effects).first(kEffectSetsSearched),
                    [&](const PrefixedArchive& archive) {
                      // A failed load leaves handle negative, so the search goes on and another
                      // set can still supply the sound.
                      if (archive.present) handle = LoadSoundOfSet(archive.prefix, file, name, 1.0);
                      return handle >= 0;
                    });
  return handle;
}

void ReportMissingSound(std::string_view prefix, std::string_view name) {
  if (!lookupDamage.empty()) {
    ReportScriptError(lookupDamage);
    return;
  }
  std::string message(prefix);
  message += name;
  message += ScriptMessage::kMissingTail;
  ReportScriptError(message);
}

void ReportLateSoundFailures() {
  for (const platform::SoundDecodeFailure& f : platform::TakeSoundDecodeFailures()) {
    // The sound's name is the path inside its set, without the ".ogg" the
    // lookup added.
    std::string_view name = f.gamePath;
    // "ov_se\BELL.ogg" becomes "BELL.ogg" here and "BELL" below.
    if (const size_t slash = name.find('\\'); slash != std::string_view::npos)
      name.remove_prefix(slash + 1);
    // The size test keeps a name that is just ".ogg" from becoming empty.
    if (name.size() > 4 && platform::UpperCaseCp932(name.substr(name.size() - 4)) == ".OGG")
      name.remove_suffix(4);
    ReportScriptError(DamageText(f.error, name));
  }
}

std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace orvo
