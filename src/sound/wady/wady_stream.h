#pragma once
// Streaming a WADY sound through a ring of four one-second PCM chunks, and
// the stream's volume. Pure functions over a cursor record: the sound layer
// owns the platform source, tells these functions which chunk is playing and
// hands the filled chunks on.
//
// The ring starts filled with the first four seconds. From the eighth tick
// on, every chunk the play position has left is refilled with the next
// second, so the decoded sound runs one to four seconds ahead. At the loop
// end decoding goes on at the loop start with the header's loop predictors,
// in the middle of a chunk when the loop end falls there, as often as the
// chunk needs (a loop shorter than a second wraps more than once). A sound
// shorter than four seconds fits the first fill: it is zero-padded, played
// once and never refilled.
#include <array>
#include <cstdint>
#include <span>

#include "sound/wady/wady.h"

namespace orvo {

inline constexpr int kWadyRingChunks = 4;
// Refilling starts on this tick after the stream starts.
inline constexpr int kWadyRefillTick = 8;
// A fade ends (and the stream stops) once its amount passes this.
inline constexpr int kWadyFadeEnd = 1000;

struct WadyStream {
  WadyDecoder decoder;
  uint32_t frames = 0;
  uint32_t loopStartFrame = 0;
  uint32_t loopEndFrame = 0;
  std::array<int16_t, 2> loopPredictors{};
  uint32_t chunkFrames = 0;  // one second: rate frames
  uint32_t nextFrame = 0;    // the next coded frame to decode
  int writeChunk = 0;        // 0..3, the ring chunk refilled next
  bool shortSound = false;   // fits the first fill: played once, never refilled
  bool wrapped = false;      // has passed its loop end at least once
  int startupTicks = 0;      // ticks since the start, counted up to 8
  int fadeAmount = 0;        // fade-out progress 0..1000 (0: no fade)
  int fadeStep = 0;          // its increase per tick
};

// Samples of one chunk (rate × channels) and of the ring (four chunks).
size_t WadyChunkSamples(const WadyHeader& header);
size_t WadyRingSamples(const WadyHeader& header);

// Starts a stream: fills `ring` (WadyRingSamples) with the first four
// seconds, or with the whole short sound and zeros. `playOnce` (music set to
// play once) writes silence once the stream has wrapped; the predictors keep
// moving. False when `coded` or `ring` is smaller than the header needs.
[[nodiscard]] bool StartWadyStream(const WadyHeader& header, std::span<const uint8_t> coded,
                                   bool playOnce, WadyStream* stream, std::span<int16_t> ring);

// What one sound tick asks of the stream.
enum class WadyTick : uint8_t {
  Idle,    // nothing to refill yet (or ever: a short sound)
  Refill,  // refill the chunks WadyChunkDue names
  Stop,    // the fade has ended: stop and forget the stream
};

// Once per sound tick: fade progress first, then the start-up count.
WadyTick StepWadyStream(WadyStream* stream);

// True while the chunk to refill next is not the one playing (`playChunk`,
// the play position's chunk 0..3): the chunks behind it are spent.
bool WadyChunkDue(const WadyStream& stream, int playChunk);

// Decodes the next second into `chunk` (WadyChunkSamples) and moves on to the
// following ring chunk. Returns the ring chunk the samples belong to, or -1
// when `chunk` is too small.
int RefillWadyChunk(WadyStream* stream, std::span<const uint8_t> coded, bool playOnce,
                    std::span<int16_t> chunk);

// Decodes whole frames into `out` from the stream's position on, wrapping at
// the loop end. The refill above is this for one second.
void FillWadySamples(WadyStream* stream, std::span<const uint8_t> coded, bool playOnce,
                     std::span<int16_t> out);

// Starts a fade-out: amount and step both `step` (negative counts as 0).
void StartWadyFade(WadyStream* stream, int step);

// The stream's attenuation in hundredths of a decibel from the master and BGM
// volumes (0..255) and the fade: 5420 − master × bgm / 12 (2 at full
// volume), plus the fade's share (WadyFadeShare) under the square law
// (SquareLawAttenuation); 9999 in all while `silenced` (sound inactive, or
// the panic screen); 9999 when either volume is 0. At most 10000 (silence).
struct WadyAttenuation {
  int base = 0;   // before the fade and the silencing
  int total = 0;  // what the source is set to (as −total / 100 dB)
};
WadyAttenuation WadyStreamAttenuation(int masterVolume, int bgmVolume, int fadeAmount, int fadeStep,
                                      bool silenced);

// How far through its fade a stream is, as the share r of the level left
// (1 no fade, 0 silent): 1 − amount / last, where `last` is the last amount
// below the stop (step × ⌊1000 / step⌋). The fade thus reaches silence on
// the tick before the stream stops, after ⌊1000 / step⌋ ticks (at least 1).
double WadyFadeShare(int fadeAmount, int fadeStep);
// The attenuation that plays a sound at amplitude share² (the square law the
// volume curve of sound handles follows): −4000 × log10(share) hundredths of
// a decibel, rounded; 0 at a share of 1 or more, 10000 (silence) at 0.
int SquareLawAttenuation(double share);

// Linear amplitude factor of an attenuation in hundredths of a decibel:
// 10^(−a / 2000); 1 at 0 or below, 0 at 10000 or more.
double AttenuationFactor(int hundredthsOfDecibel);

}  // namespace orvo
