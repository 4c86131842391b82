#include "platform/audio/al_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <cstdlib>
#include <future>
#include <new>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/audio/sound_internal.h"

namespace orvo::platform {
namespace {

// Sources are made per sound handle on first play; the default of 256 is
// too few for a game that keeps many handles.
constexpr ALCint kSourcesWanted = 1024;

struct Output {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  int generation = 0;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};

Output output;
// The default device being opened ahead, while the window opens.
std::future<ALCdevice*> opening;

// The mix must not change with the machine: no HRTF, no output limiter
// (which would squash loud mixes differently from the plain sum), and the
// loopback renders float samples, which OpenAL never dithers; the conversion
// to 16 bits is ours (loopback_mix.cpp).
bool Start(ALCdevice* device, const std::vector<ALCint>& formatAttributes, bool loopback) {
  if (!device) return false;
  std::vector<ALCint> attributes = formatAttributes;
  attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                       ALC_MONO_SOURCES, 0, ALC_STEREO_SOURCES, kSourcesWanted, 0});
  ALCcontext* context = alcCreateContext(device, attributes.data());
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  // Sounds are heard as given: no distance or position plays a part.
  alDistanceModel(AL_NONE);
  output.device = device;
  output.context = context;
  output.loopback = loopback;
  ++output.generation;
  return true;
}

// A machine without a sound device is common (containers, CI, remote
// desktops); the engine then says once that the game runs silent. Keep the
// sound libraries' own lines about the failed probe off the terminal,
// unless the user asked for OpenAL's log.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietDeviceProbe() {
  // Set to 0 at start-up unless the user set it (PrepareProcessEnvironment).
  const char* level = std::getenv("ALSOFT_LOGLEVEL");
  if (level && std::string_view(level) != "0") return;
  using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
  static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(&IgnoreAlsaMessage);
}

}  // namespace

void StartOpeningDefaultOutput() {
  if (output.device || opening.valid()) return;
  QuietDeviceProbe();
  try {
    opening = std::async(std::launch::async, [] { return alcOpenDevice(nullptr); });
  } catch (const std::system_error&) {
    // No thread to be had: the device is opened when the sound starts.
  }
}

void DropDefaultOutputOpening() {
  if (!opening.valid()) return;
  if (ALCdevice* device = opening.get()) alcCloseDevice(device);
}

bool OpenDefaultOutput() {
  CloseOutput();
  QuietDeviceProbe();
  ALCdevice* device = opening.valid() ? opening.get() : alcOpenDevice(nullptr);
  // The device's own rate and channel layout; an implementation that does
  // not know the attributes above ignores them.
  return Start(device, {}, false);
}

bool OpenLoopbackOutput() {
  CloseOutput();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto renderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoopback || !formatSupported || !renderSamples) return false;
  ALCdevice* device = openLoopback(nullptr);
  if (!device) return false;
  if (!formatSupported(device, kMixRateHz, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return false;
  }
  if (!Start(device,
             {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
              ALC_FREQUENCY, kMixRateHz},
             true))
    return false;
  output.renderSamples = renderSamples;
  return true;
}

void CloseOutput() {
  if (!output.device) return;
  ReleaseSoundsFromOutput();
  ReleaseStreamsFromOutput();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(output.context);
  alcCloseDevice(output.device);
  const int generation = output.generation;
  output = Output();
  output.generation = generation;
}

bool OutputOpen() { return output.device != nullptr; }
bool OutputIsLoopback() { return output.device && output.loopback; }
int OutputGeneration() { return output.generation; }

bool RenderLoopback(float* out, int frames) {
  if (!OutputIsLoopback() || !output.renderSamples || frames < 0) return false;
  output.renderSamples(output.device, out, frames);
  return true;
}

bool FillAlBuffer(unsigned buffer, std::span<const int16_t> samples, int channels, int rateHz) {
  alGetError();
  if (channels == 2) {
    alBufferData(buffer, AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(samples.size_bytes()), rateHz);
  } else {
    std::vector<int16_t> both;
    try {
      both.resize(samples.size() * 2);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (size_t i = 0; i < samples.size(); ++i) both[2 * i] = both[2 * i + 1] = samples[i];
    alBufferData(buffer, AL_FORMAT_STEREO16, both.data(),
                 static_cast<ALsizei>(both.size() * sizeof(int16_t)), rateHz);
  }
  return alGetError() == AL_NO_ERROR;
}

unsigned MakeAlSource(float gain) {
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  alSourcef(source, AL_GAIN, gain);
  return source;
}

}  // namespace orvo::platform
