// Sound handles: decoded PCM per handle, an AL buffer and source made on its
// first play with an output open, and a clock estimate on a silent device.
// Where the backend allows it, a load checks the file's headers and leaves
// the decode to the worker (sound_decodes.h); the handle keeps what is asked
// of it meanwhile and catches up when its PCM arrives.
#include "platform/audio/sound.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/al_output.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/loopback_mix.h"
#include "platform/audio/sound_codec.h"
#include "platform/audio/sound_decodes.h"
#include "platform/audio/sound_internal.h"
#include "platform/audio/time_stretch.h"
#include "platform/backends/backend.h"
#include "platform/files/files.h"
#include "platform/files/ov_archive.h"
#include "platform/render/handle_table.h"

namespace orvo::platform {
namespace {

struct SoundItem {
  DecodedSound pcm;  // as played: stretched when asked; empty after a failed decode
  int rateHz = 0;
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
  // Decoding on the worker: the play asked for and the loop point as given
  // wait for the PCM. The name is for the report of a failed decode.
  std::shared_ptr<SoundDecodeJob> decode;
  bool playRequested = false;
  int64_t requestedLoopFrame = 0;
  std::string name;
  std::string place;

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

// Handles whose decode has not arrived yet.
std::vector<int>& PendingHandles() {
  static std::vector<int> handles;
  return handles;
}

bool forceBackgroundDecodes = false;
// As the game file loader allows: 2 GiB.
constexpr uint64_t kMaxSoundFileBytes = uint64_t{1} << 31;

std::vector<SoundDecodeFailure>& DecodeFailures() {
  static std::vector<SoundDecodeFailure> failures;
  return failures;
}

void Fail(SoundLoadError* error, std::string reason) {
  if (!error) return;
  error->found = true;
  error->reason = std::move(reason);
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
  if (pcm.rateHz <= 0) return 0;
  return (pcm.Frames() * 1000 + pcm.rateHz - 1) / pcm.rateHz;
}

// Plays from the beginning: on the output when one is open, else by the
// clock from now.
void Start(SoundItem& item) {
  item.estimating = false;
  if (item.pcm.samples.empty()) return;  // a failed decode plays nothing
  if (EnsureOnOutput(item) && StartOnOutput(item)) return;
  item.estimating = true;
  item.startMs = ClockMs();
}

void ApplyLoopPoint(SoundItem& item, int64_t frame) {
  const double stretched =
      std::round(static_cast<double>(std::max<int64_t>(frame, 0)) * item.stretch);
  item.loopFrame =
      stretched < static_cast<double>(item.pcm.Frames()) ? static_cast<int64_t>(stretched) : 0;
}

void ReportFailedDecode(const SoundItem& item, const std::string& error) {
  if (item.name.empty())
    std::fprintf(stderr, "orvo: a sound cannot be decoded: %s\n", error.c_str());
  else
    std::fprintf(stderr, "orvo: %s cannot be decoded: %s\n", item.name.c_str(), error.c_str());
}

// The decode finished: its PCM (or its failure) becomes the handle's, the
// loop point is checked against the length, and a play asked for starts.
void Arrive(SoundItem& item) {
  SoundDecodeJob& job = *item.decode;
  if (job.ok) {
    item.pcm = std::move(job.pcm);
  } else {
    ReportFailedDecode(item, job.error);
    if (!item.name.empty()) {
      try {
        DecodeFailures().push_back({item.name, {true, item.place, job.error}});
      } catch (const std::bad_alloc&) {
      }
    }
  }
  item.decode.reset();
  ApplyLoopPoint(item, item.requestedLoopFrame);
  if (item.playRequested) {
    item.playRequested = false;
    Start(item);
  }
}

bool BackgroundDecodes() {
  return forceBackgroundDecodes || ActiveBackend().backgroundSoundDecodes;
}

// Headers checked here, the decode queued; the bytes are moved from `owned`
// when given, else copied.
int LoadInBackground(std::span<const uint8_t> bytes, std::vector<uint8_t>* owned, double stretch,
                     std::string_view name, std::string_view place, SoundLoadError* error) {
  SoundHeader header;
  std::string why;
  if (!ProbeSound(bytes, &header, &why)) {
    Fail(error, why);
    return -1;
  }
  auto job = std::make_shared<SoundDecodeJob>();
  if (owned)
    job->bytes = std::move(*owned);
  else
    job->bytes.assign(bytes.begin(), bytes.end());
  job->stretch = ClampStretch(stretch);
  auto item = std::make_unique<SoundItem>();
  item->rateHz = header.rateHz;
  item->stretch = job->stretch;
  item->decode = job;
  item->name = std::string(name);
  item->place = std::string(place);
  PendingHandles().reserve(PendingHandles().size() + 1);
  const int handle = Sounds().Add(std::move(item));
  if (handle < 0) return -1;
  PendingHandles().push_back(handle);
  QueueSoundDecode(std::move(job));
  return handle;
}

int LoadNow(std::span<const uint8_t> bytes, double stretch, SoundLoadError* error) {
  auto item = std::make_unique<SoundItem>();
  DecodedSound decoded;
  std::string why;
  if (!DecodeSound(bytes, &decoded, &why)) {
    Fail(error, why);
    return -1;
  }
  item->stretch = ClampStretch(stretch);
  if (!StretchSound(decoded, item->stretch, &item->pcm)) {
    Fail(error, "time stretch failed");
    return -1;
  }
  item->rateHz = item->pcm.rateHz;
  return Sounds().Add(std::move(item));
}

int Load(std::span<const uint8_t> bytes, std::vector<uint8_t>* owned, double stretch,
         std::string_view name, std::string_view place, SoundLoadError* error) {
  FinishSoundLoads();
  try {
    return BackgroundDecodes() ? LoadInBackground(bytes, owned, stretch, name, place, error)
                               : LoadNow(bytes, stretch, error);
  } catch (const std::bad_alloc&) {
    Fail(error, "out of memory");
    return -1;
  }
}

// Where a located game path is, as reports name it: the archive's file name
// for an entry ("ov_cv.ovd"), else the folder the path starts with ("ov_cv").
std::string PlaceOf(std::string_view gamePath, const GameFileLocation& where) {
  const size_t slash = gamePath.find('\\');
  if (slash == std::string_view::npos) return std::string(gamePath);
  const std::string fileName = where.file.filename().string();
  const bool entry = UpperCaseCp932(fileName) != UpperCaseCp932(gamePath.substr(slash + 1));
  return entry ? fileName : std::string(gamePath.substr(0, slash));
}

}  // namespace

void ReleaseSoundsFromOutput() {
  Sounds().ForEach([](SoundItem& item) {
    item.Release();
    item.estimating = false;
    item.playRequested = false;
  });
}

bool OpenSoundDevice() {
  if (OutputOpen()) return true;
  const AudioDevice* device = ActiveBackend().audio;
  return device && device->open();
}

void CloseSoundDevice() { CloseOutput(); }

bool SoundDeviceOpen() { return OutputOpen(); }

void SoundWaitMs(int ms) {
  const AudioDevice* device = ActiveBackend().audio;
  if (device && device->loopback)
    AdvanceLoopbackMixAhead(ms);
  else
    SleepMs(ms);
}

float VolumeGain(int volume) {
  const float share = static_cast<float>(std::clamp(volume, 0, kMaxVolume)) / kMaxVolume;
  return share * share;
}

float AttenuationGain(int hundredthsDb) {
  if (hundredthsDb >= 10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, -std::max(hundredthsDb, 0) / 2000.0));
}

void FinishSoundLoads() {
  std::vector<int>& pending = PendingHandles();
  if (pending.empty()) return;
  std::erase_if(pending, [](int handle) {
    SoundItem* item = Sounds().Get(handle);
    if (!item || !item->decode) return true;
    if (!SoundDecodeDone(*item->decode)) return false;
    Arrive(*item);
    return true;
  });
}

void ForceBackgroundSoundDecodes(bool force) { forceBackgroundDecodes = force; }

void HoldSoundDecodes(bool hold) { HoldSoundDecodeWorker(hold); }

std::vector<SoundDecodeFailure> TakeSoundDecodeFailures() {
  FinishSoundLoads();
  return std::exchange(DecodeFailures(), {});
}

int LoadSoundMemory(std::span<const uint8_t> fileBytes, double stretch) {
  return Load(fileBytes, nullptr, stretch, {}, {}, nullptr);
}

int LoadSoundFile(std::string_view gamePath, double stretch, SoundLoadError* error) {
  if (error) *error = {};
  GameFileLocation where;
  if (!LocateGameFile(gamePath, &where)) return -1;
  const std::string place = PlaceOf(gamePath, where);
  if (error) error->place = place;
  std::vector<uint8_t> bytes;
  if (where.length > kMaxSoundFileBytes ||
      !ReadFileRange(where.file, where.offset, where.length, &bytes)) {
    Fail(error, "cannot be read");
    return -1;
  }
  return Load(bytes, &bytes, stretch, gamePath, place, error);
}

bool PlaySound(int handle, int playMode) {
  FinishSoundLoads();
  SoundItem* item = Sounds().Get(handle);
  if (!item || (playMode != SoundPlay::Once && playMode != SoundPlay::Loop)) return false;
  item->looped = playMode == SoundPlay::Loop;
  if (item->decode)
    item->playRequested = true;
  else
    Start(*item);
  return true;
}

void StopSound(int handle) {
  FinishSoundLoads();
  SoundItem* item = Sounds().Get(handle);
  if (!item) return;
  if (item->OnOutput()) alSourceStop(item->source);
  item->estimating = false;
  item->playRequested = false;
}

bool SoundPlaying(int handle) {
  FinishSoundLoads();
  const SoundItem* item = Sounds().Get(handle);
  if (!item) return false;
  if (item->decode) return item->playRequested;
  if (item->OnOutput()) {
    ALint state = AL_STOPPED;
    alGetSourcei(item->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  return item->estimating && (item->looped || ClockMs() - item->startMs < DurationMs(item->pcm));
}

void SetSoundVolume(int handle, int volume) {
  FinishSoundLoads();
  SoundItem* item = Sounds().Get(handle);
  if (!item) return;
  item->volume = std::clamp(volume, 0, kMaxVolume);
  if (item->OnOutput()) alSourcef(item->source, AL_GAIN, VolumeGain(item->volume));
}

void SetSoundLoopPoint(int handle, int64_t frame) {
  FinishSoundLoads();
  SoundItem* item = Sounds().Get(handle);
  if (!item) return;
  if (item->decode)
    item->requestedLoopFrame = frame;
  else
    ApplyLoopPoint(*item, frame);
}

void DeleteSound(int handle) {
  FinishSoundLoads();
  SoundItem* item = Sounds().Get(handle);
  if (item && item->decode) item->decode->cancel.request_stop();
  Sounds().Remove(handle);
}

int SoundRateHz(int handle) {
  FinishSoundLoads();
  const SoundItem* item = Sounds().Get(handle);
  return item ? item->rateHz : -1;
}

int64_t SoundFrames(int handle) {
  FinishSoundLoads();
  SoundItem* item = Sounds().Get(handle);
  if (!item) return -1;
  if (item->decode) {
    AwaitSoundDecode(*item->decode);
    FinishSoundLoads();
  }
  return item->pcm.Frames();
}

}  // namespace orvo::platform
