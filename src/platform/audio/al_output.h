#pragma once
// The OpenAL output the sound service mixes into: the machine's default
// device (window runs) or a loopback device whose mix is rendered on demand
// (headless runs). One is open at a time. Main thread only; only
// platform/audio uses this.
namespace orvo::platform {

// False when there is no device or OpenAL cannot open it.
[[nodiscard]] bool OpenDefaultOutput();
// Starts opening the default device on a thread of its own (finding it
// probes the sound servers and cards, which takes a while); the next
// OpenDefaultOutput takes the device it found. The window calls this as it
// opens, and the drop when it closes (a device found and never taken is
// closed).
void StartOpeningDefaultOutput();
void DropDefaultOutputOpening();
// 44100 Hz stereo, rendered by RenderLoopback; false when OpenAL lacks
// loopback devices.
[[nodiscard]] bool OpenLoopbackOutput();
// Releases every AL object of the sound handles and streams, then the device.
void CloseOutput();
bool OutputOpen();
bool OutputIsLoopback();
// Counts opens: an AL object made under an earlier count is gone.
int OutputGeneration();
// `frames` frames of the loopback mix, 32-bit float stereo, left first.
// False when no loopback output is open.
[[nodiscard]] bool RenderLoopback(float* out, int frames);

}  // namespace orvo::platform
