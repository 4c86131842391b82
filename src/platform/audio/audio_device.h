#pragma once
// The sound device a backend mixes into. The window backend opens the
// machine's default output; the headless backend a loopback device whose mix
// is rendered in step with the virtual clock (16 ms of sound per present) and
// can be written to a WAV file. Opening may fail (no device, no driver): the
// game then runs silent, never stops. The sound service (sound.h) opens the
// active backend's device; the backend closes it when it closes.
namespace orvo::platform {

inline constexpr int kMixRateHz = 44100;
inline constexpr int kMixChannels = 2;

struct AudioDevice {
  const char* name;
  // Opens the device; false when there is none (the game is silent).
  bool (*open)();
  // Releases what the sound service holds on the device, then the device.
  void (*close)();
  // True for a device whose mix is rendered on demand (headless runs).
  bool loopback;
};

}  // namespace orvo::platform
