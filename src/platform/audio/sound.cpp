// Sound handles: decoded PCM per handle, an AL buffer and source made on its
// first play with an output open, and a clock estimate on a silent device.
#include "platform/audio/sound.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "platform/audio/al_output.h"
#include "platform/audio/sound_codec.h"
#include "platform/audio/sound_internal.h"
#include "platform/audio/time_stretch.h"
#include "platform/backends/backend.h"
#include "platform/files/ov_archive.h"
#include "platform/render/handle_table.h"

namespace orvo::platform {
namespace {

struct SoundItem {
  DecodedSound pcm;  // as played: stretched when asked
  double stretch = 1.0;
  int volume = kMaxVolume;
  int64_t loopFrame = 0;  // in frames of pcm
  bool looped = false;
  // On the output made under `generation`; 0 names no AL object.
  int generation = -1;
  ALuint source = 0;
  ALuint buffer = 0;
  // Silent device: playing since startMs by the backend's clock.
  bool estimating = false;
  int64_t startMs = 0;

  SoundItem() = default;
  SoundItem(const SoundItem&) = delete;
  SoundItem& operator=(const SoundItem&) = delete;
  ~SoundItem() { Release(); }

  bool OnOutput() const { return source != 0 && generation == OutputGeneration() && OutputOpen(); }
  void Release() {
    if (OnOutput()) {
      alSourceStop(source);
      alDeleteSources(1, &source);
      alDeleteBuffers(1, &buffer);
    }
    source = buffer = 0;
    generation = -1;
  }
};

HandleTable<SoundItem>& Sounds() {
  static HandleTable<SoundItem> table;
  return table;
}

// Makes the AL buffer and source on the open output, once per output.
bool EnsureOnOutput(SoundItem& item) {
  if (item.OnOutput()) return true;
  if (!OutputOpen()) return false;
  item.Release();
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  if (!FillAlBuffer(buffer, item.pcm.samples, item.pcm.channels, item.pcm.rateHz)) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  const ALuint source = MakeAlSource(VolumeGain(item.volume));
  if (source == 0) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  item.buffer = buffer;
  item.source = source;
  item.generation = OutputGeneration();
  return true;
}

// Loops from loopFrame to the end; looping the whole sound needs no points.
bool StartOnOutput(SoundItem& item) {
  alGetError();
  alSourceStop(item.source);
  alSourcei(item.source, AL_BUFFER, 0);
  const ALint points[2] = {static_cast<ALint>(item.loopFrame),
                           static_cast<ALint>(item.pcm.Frames())};
  alBufferiv(item.buffer, AL_LOOP_POINTS_SOFT, points);
  alSourcei(item.source, AL_BUFFER, static_cast<ALint>(item.buffer));
  alSourcei(item.source, AL_LOOPING, item.looped ? AL_TRUE : AL_FALSE);
  alSourcef(item.source, AL_GAIN, VolumeGain(item.volume));
  alSourcePlay(item.source);
  return alGetError() == AL_NO_ERROR;
}

int64_t DurationMs(const DecodedSound& pcm) {
  return (pcm.Frames() * 1000 + pcm.rateHz - 1) / pcm.rateHz;
}

}  // namespace

void ReleaseSoundsFromOutput() {
  Sounds().ForEach([](SoundItem& item) {
    item.Release();
    item.estimating = false;
  });
}

bool OpenSoundDevice() {
  if (OutputOpen()) return true;
  const AudioDevice* device = ActiveBackend().audio;
  return device && device->open();
}

void CloseSoundDevice() { CloseOutput(); }

bool SoundDeviceOpen() { return OutputOpen(); }

float VolumeGain(int volume) {
  const float share = static_cast<float>(std::clamp(volume, 0, kMaxVolume)) / kMaxVolume;
  return share * share;
}

float AttenuationGain(int hundredthsDb) {
  if (hundredthsDb >= 10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, -std::max(hundredthsDb, 0) / 2000.0));
}

int LoadSoundMemory(std::span<const uint8_t> fileBytes, double stretch) {
  try {
    auto item = std::make_unique<SoundItem>();
    DecodedSound decoded;
    if (!DecodeSound(fileBytes, &decoded, nullptr)) return -1;
    item->stretch = ClampStretch(stretch);
    if (!StretchSound(decoded, item->stretch, &item->pcm)) return -1;
    return Sounds().Add(std::move(item));
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int LoadSoundFile(std::string_view gamePath, double stretch) {
  std::vector<uint8_t> bytes;
  if (!LoadGameFile(gamePath, &bytes)) return -1;
  return LoadSoundMemory(bytes, stretch);
}

bool PlaySound(int handle, int playMode) {
  SoundItem* item = Sounds().Get(handle);
  if (!item || (playMode != SoundPlay::Once && playMode != SoundPlay::Loop)) return false;
  item->looped = playMode == SoundPlay::Loop;
  item->estimating = false;
  if (EnsureOnOutput(*item) && StartOnOutput(*item)) return true;
  item->estimating = true;
  item->startMs = ClockMs();
  return true;
}

void StopSound(int handle) {
  SoundItem* item = Sounds().Get(handle);
  if (!item) return;
  if (item->OnOutput()) alSourceStop(item->source);
  item->estimating = false;
}

bool SoundPlaying(int handle) {
  const SoundItem* item = Sounds().Get(handle);
  if (!item) return false;
  if (item->OnOutput()) {
    ALint state = AL_STOPPED;
    alGetSourcei(item->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  return item->estimating && (item->looped || ClockMs() - item->startMs < DurationMs(item->pcm));
}

void SetSoundVolume(int handle, int volume) {
  SoundItem* item = Sounds().Get(handle);
  if (!item) return;
  item->volume = std::clamp(volume, 0, kMaxVolume);
  if (item->OnOutput()) alSourcef(item->source, AL_GAIN, VolumeGain(item->volume));
}

void SetSoundLoopPoint(int handle, int64_t frame) {
  SoundItem* item = Sounds().Get(handle);
  if (!item) return;
  const double stretched =
      std::round(static_cast<double>(std::max<int64_t>(frame, 0)) * item->stretch);
  item->loopFrame =
      stretched < static_cast<double>(item->pcm.Frames()) ? static_cast<int64_t>(stretched) : 0;
}

void DeleteSound(int handle) { Sounds().Remove(handle); }

int SoundRateHz(int handle) {
  const SoundItem* item = Sounds().Get(handle);
  return item ? item->pcm.rateHz : -1;
}

int64_t SoundFrames(int handle) {
  const SoundItem* item = Sounds().Get(handle);
  return item ? item->pcm.Frames() : -1;
}

}  // namespace orvo::platform
