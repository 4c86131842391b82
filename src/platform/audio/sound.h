#pragma once
// The platform sound service in the engine's terms: sound handles (a decoded
// sound played once or looped, with its volume, loop point and time stretch)
// and streaming sources (blocks of PCM queued by the music stream). Both mix
// into the sound device of the active backend: the machine's default output
// in a window, a loopback device rendered 16 ms per present when headless.
//
// Volume is 0..255 (values outside clamp), one curve for handles and
// streams: gain = (volume / 255)^2, an amplitude factor. 255 plays the sound
// as decoded, 0 is silent, and 128 plays at (128 / 255)^2 = 0.2520 of the
// amplitude of 255 (-11.97 dB), a little under half as loud to the ear.
//
// No device (none on the machine, OpenAL failing to open it, or not opened
// yet) means a silent game in which every call still answers: handles and
// streams are made and keep their settings, playing succeeds without sound,
// and the playing state is estimated from the backend's clock (a sound
// played once plays for its duration, a looped one until stopped; a stream's
// blocks are processed as the clock passes their length), so waits for a
// voice or a sound take as long as they would with sound.
//
// Handles are ints, -1 for none; a deleted handle's number is not reused for
// a while (its slot comes back under a new generation), so a stale handle
// finds nothing. Operations on unknown handles do nothing. Main thread only.
//
// Where the backend allows it (the window), a load checks only the file's
// headers and returns, and the sound decodes (and stretches) on a worker
// thread. Until its PCM arrives the handle answers as a loaded one would:
// its rate from the header, volume and loop point kept (the loop point is
// checked against the length once known), a play asked for counts as
// playing and starts from the beginning of the sound when the PCM arrives,
// a stop cancels it; only SoundFrames waits for the decode. A decode that
// fails then is reported once on standard error and leaves a handle that
// plays nothing (0 frames). Headless runs decode before the load returns,
// so they stay the same run after run.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::platform {

// ---- The device

// Opens the active backend's sound device (the sound start-up calls this);
// true when it is open, false when the game will be silent. Opening an open
// device keeps it. Handles made before are heard from their next play;
// streams opened while no device was open stay silent.
[[nodiscard]] bool OpenSoundDevice();
// Closes it (the backends do when they close); sounds and streams stay valid
// and go on as on a silent device, stopped.
void CloseSoundDevice();
bool SoundDeviceOpen();

// Blocks the engine `ms` milliseconds while the sounds go on playing: the
// window sleeps (its device mixes meanwhile); headless renders that much of
// the loopback mix at once, ahead of the virtual clock (loopback_mix.h). The
// sound module's short fades wait this way, so they are heard in both.
void SoundWaitMs(int ms);

// ---- Volume

inline constexpr int kMaxVolume = 255;
// The amplitude of volume 128 relative to 255 under the curve above.
inline constexpr double kVolume128AmplitudeRatio = (128.0 / 255.0) * (128.0 / 255.0);
float VolumeGain(int volume);
// Attenuation in hundredths of a decibel, the stream's own volume form: 0 is
// the sound as decoded, 10000 or more silent, negative values count as 0;
// gain = 10^(-attenuation / 2000).
float AttenuationGain(int hundredthsDb);

// ---- Sound handles

namespace SoundPlay {
enum : int { Once = 0, Loop = 1 };
}

// Loads a whole sound: an OGG Vorbis or WAV (8/16-bit PCM, mono or stereo)
// file, found by game path ("ov_se\BELL.ogg": a file of the game folder or an
// entry of a platform archive) or given as its bytes. `stretch` is the factor
// on its duration with the pitch kept (0.5 plays it in half the time; 1
// leaves it as decoded; clamped to 0.25..4). -1 when the file is missing,
// not a sound these formats allow, truncated or damaged (see DecodeSound in
// sound_codec.h).
//
// `error`, when given, says why a load gave -1: `found` false when no file or
// entry has the path; else `place` names where it is (the archive file,
// "ov_cv.ovd", or the game folder's folder, "ov_cv") and `reason` what is
// wrong with it ("OGG data damaged").
struct SoundLoadError {
  bool found = false;
  std::string place;
  std::string reason;
};
[[nodiscard]] int LoadSoundFile(std::string_view gamePath, double stretch = 1.0,
                                SoundLoadError* error = nullptr);
[[nodiscard]] int LoadSoundMemory(std::span<const uint8_t> fileBytes, double stretch = 1.0);
// Starts the sound from its beginning, also when it was playing. A looped
// sound runs to its end, then again from its loop point, until stopped.
// False for an unknown handle or mode.
[[nodiscard]] bool PlaySound(int handle, int playMode);
void StopSound(int handle);
// Playing now (estimated on a silent device); false for an unknown handle.
bool SoundPlaying(int handle);
// Takes effect at once, also while playing.
void SetSoundVolume(int handle, int volume);
// The frame where a looped sound restarts, counted in frames of the sound as
// decoded (before stretching; a stretched sound restarts at the matching
// point, frame × stretch). 0 by default; a point at or past the end counts as
// 0. Takes effect from the next PlaySound.
void SetSoundLoopPoint(int handle, int64_t frame);
void DeleteSound(int handle);
// The decoded sample rate, and the length in frames as played (after
// stretching); -1 for an unknown handle.
int SoundRateHz(int handle);
int64_t SoundFrames(int handle);

// Takes the decodes finished on the worker and starts the plays asked of
// them; never waits. The sound tick calls it once a frame, and every handle
// operation above first.
void FinishSoundLoads();
// Loads of a file whose decode failed on the worker since the last call
// (besides the line on standard error): the game path, and where and why as
// SoundLoadError says.
struct SoundDecodeFailure {
  std::string gamePath;
  SoundLoadError error;
};
std::vector<SoundDecodeFailure> TakeSoundDecodeFailures();
// For tests: loads decode on the worker whatever the backend says (true), or
// as it says (false); and while held, the worker starts no decode.
void ForceBackgroundSoundDecodes(bool force);
void HoldSoundDecodes(bool hold);

// ---- Streaming sources

namespace StreamState {
enum : int { Stopped = 0, Playing = 1, Paused = 2 };
}

inline constexpr int kMaxStreamChannels = 2;
// A block holds at most this many frames (ten seconds at 44100 Hz).
inline constexpr int kMaxStreamBlockFrames = 441000;

// A source that plays queued blocks of 16-bit PCM in order, at rateHz
// (1000..192000) with one or two interleaved channels; -1 for another format.
// Starts stopped, at volume 255.
[[nodiscard]] int OpenSoundStream(int rateHz, int channels);
// Appends a block: whole frames, 1..kMaxStreamBlockFrames of them. Copied; the
// caller may reuse its buffer. A playing stream that had run dry goes on with
// it. False for an unknown stream or a bad block.
[[nodiscard]] bool QueueStreamBlock(int stream, std::span<const int16_t> samples);
// Blocks played to their end since the last call, now gone from the queue;
// -1 for an unknown stream.
[[nodiscard]] int TakeProcessedStreamBlocks(int stream);
// Blocks queued and not yet played to their end; -1 for an unknown stream.
int QueuedStreamBlocks(int stream);
// Playing starts (or resumes where paused) and keeps the stream playing while
// blocks come; pausing keeps the place; stopping drops every block, queued or
// processed and not yet taken.
void PlayStream(int stream);
void PauseStream(int stream);
void StopStream(int stream);
// Volume by the curve above, or attenuation in hundredths of a decibel; the
// last one set holds. Take effect at once.
void SetStreamVolume(int stream, int volume);
void SetStreamAttenuation(int stream, int hundredthsDb);
// A StreamState value; -1 for an unknown stream.
int StreamStateOf(int stream);
void DeleteStream(int stream);

}  // namespace orvo::platform
