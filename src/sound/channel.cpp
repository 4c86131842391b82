#include "sound/channel.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "archive/file.h"
#include "platform/audio/sound.h"
#include "platform/backends/backend.h"
#include "platform/files/ov_archive.h"
#include "script/script_error.h"
#include "sound/volume.h"

namespace orvo {

namespace {

constexpr int kFadeSteps = 32;
// Effects are looked for in the third, second and first effect archive.
constexpr int kEffectSetsSearched = 3;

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

void FadeAndRelease(int* handle, int value) {
  if (*handle < 0) return;
  const int from = ScaleVolume(value);
  for (int n = kFadeSteps; n >= 0; --n) {
    SetChannelVolume(*handle, n * from / kFadeSteps);
    platform::SleepMs(1);
  }
  ReleaseChannel(handle);
}

int FindEffect(std::string_view name) {
  std::string file(name);
  if (platform::UpperCaseCp932(name).find(".MP3") == std::string::npos) file += ".ogg";
  int handle = -1;
  (void)NewestFirst(std::span(Archives.effects).first(kEffectSetsSearched),
                    [&](const PrefixedArchive& archive) {
                      if (archive.present)
                        handle = platform::LoadSoundFile(archive.prefix + file, 1.0);
                      return handle >= 0;
                    });
  return handle;
}

void ReportMissingSound(std::string_view prefix, std::string_view name) {
  std::string message(prefix);
  message += name;
  message += ScriptMessage::kMissingTail;
  ReportScriptError(message);
}

std::string TwoDigits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace orvo
