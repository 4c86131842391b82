/*
 * Decodes a WADY sound piece by piece into a four-chunk ring and works out its volume. Starting
 * fills the whole ring; after that the caller steps the stream once per tick and, when told to
 * refill, refills chunks for as long as one is due. The stream record carries the decoder, the
 * coded position and the next chunk between calls, so refills must run in order and get the same
 * coded data.
 */
#include "sound/wady/wady_stream.h"

#include <algorithm>
#include <cmath>

namespace orvo {

size_t WadyChunkSamples(const WadyHeader& header) {
  return size_t{header.rate} * static_cast<size_t>(header.channels);
}

size_t WadyRingSamples(const WadyHeader& header) {
  return WadyChunkSamples(header) * kWadyRingChunks;
}

bool StartWadyStream(const WadyHeader& header, std::span<const uint8_t> coded, bool playOnce,
                     WadyStream* stream, std::span<int16_t> ring) {
  const size_t channels = static_cast<size_t>(header.channels);
  if (coded.size() < size_t{header.frames} * channels || ring.size() < WadyRingSamples(header))
    return false;
  WadyStream s;
  InitWadyDecoder(&s.decoder, header.scale, header.channels);
  s.frames = header.frames;
  s.loopStartFrame = header.loopStartFrame;
  s.loopEndFrame = header.loopEndFrame;
  s.loopPredictors = header.loopPredictors;
  s.chunkFrames = header.rate;
  ring = ring.first(WadyRingSamples(header));
  // A sound of exactly four seconds is not short: it streams and loops.
  s.shortSound = uint64_t{header.frames} < uint64_t{kWadyRingChunks} * header.rate;
  if (s.shortSound) {
    std::fill(ring.begin(), ring.end(), int16_t{0});
    DecodeWadySamples(&s.decoder, coded.first(size_t{header.frames} * channels), ring.data());
    s.nextFrame = header.frames;
  } else {
    FillWadySamples(&s, coded, playOnce, ring);
  }
  *stream = s;
  return true;
}

void FillWadySamples(WadyStream* s, std::span<const uint8_t> coded, bool playOnce,
                     std::span<int16_t> out) {
  const size_t channels = static_cast<size_t>(s->decoder.channels);
  size_t left = out.size() / channels;
  int16_t* at = out.data();
  while (left > 0) {
    // The wrap waits for the first frame past the loop end, so a fill that
    // ends exactly there has not wrapped yet.
    if (s->nextFrame >= s->loopEndFrame) {
      s->nextFrame = s->loopStartFrame;
      SetWadyPredictors(&s->decoder, s->loopPredictors);
      s->wrapped = true;
    }
    // At least 1, since the loop is never empty, so each pass makes progress. With 44100-frame
    // chunks and a loop end of 200000, the fifth chunk takes 23600 frames, wraps, then takes 20500
    // from the loop start.
    const size_t run = std::min<size_t>(left, s->loopEndFrame - s->nextFrame);
    const std::span<const uint8_t> bytes = coded.subspan(s->nextFrame * channels, run * channels);
    if (playOnce && s->wrapped) {
      AdvanceWadyDecoder(&s->decoder, bytes);
      std::fill(at, at + bytes.size(), int16_t{0});
    } else {
      DecodeWadySamples(&s->decoder, bytes, at);
    }
    at += bytes.size();
    left -= run;
    s->nextFrame += static_cast<uint32_t>(run);
  }
}

WadyTick StepWadyStream(WadyStream* s) {
  // Runs before the short-sound test, so short sounds fade too. A step of 300 starts at 300, goes
  // to 600 and 900, and stops on the third tick at 1200.
  if (s->fadeAmount != 0) {
    s->fadeAmount += s->fadeStep;
    if (s->fadeAmount > kWadyFadeEnd) {
      s->fadeAmount = 0;
      return WadyTick::Stop;
    }
  }
  if (s->shortSound) return WadyTick::Idle;
  if (s->startupTicks < kWadyRefillTick) ++s->startupTicks;
  return s->startupTicks < kWadyRefillTick ? WadyTick::Idle : WadyTick::Refill;
}

bool WadyChunkDue(const WadyStream& s, int playChunk) {
  // With chunk 3 playing and chunk 1 next, chunks 1 and 2 are refilled, then this turns false
  // before the playing chunk is overwritten.
  return !s.shortSound && playChunk >= 0 && playChunk < kWadyRingChunks &&
         playChunk != s.writeChunk;
}

int RefillWadyChunk(WadyStream* s, std::span<const uint8_t> coded, bool playOnce,
                    std::span<int16_t> chunk) {
  const size_t samples = size_t{s->chunkFrames} * static_cast<size_t>(s->decoder.channels);
  if (chunk.size() < samples) return -1;
  FillWadySamples(s, coded, playOnce, chunk.first(samples));
  const int filled = s->writeChunk;
  s->writeChunk = (s->writeChunk + 1) % kWadyRingChunks;
  return filled;
}

// The amount starts at the step because 0 means no fade; a step of 0 therefore cancels a running
// one.
void StartWadyFade(WadyStream* s, int step) { s->fadeAmount = s->fadeStep = std::max(step, 0); }

double WadyFadeShare(int fadeAmount, int fadeStep) {
  if (fadeAmount <= 0 || fadeStep <= 0) return 1.0;
  // A step of 300 gives 900. A step above 1000 gives 0, and the next test then returns before the
  // division.
  const int last = fadeStep * (kWadyFadeEnd / fadeStep);
  if (fadeAmount >= last) return 0.0;
  return 1.0 - static_cast<double>(fadeAmount) / last;
}

int SquareLawAttenuation(double share) {
  constexpr int kSilence = 10000;
  if (share >= 1.0) return 0;
  if (share <= 0.0) return kSilence;
  // A share of 0.5 gives 1204, which AttenuationFactor turns into about 0.25, the share squared.
  return std::min(kSilence, static_cast<int>(std::lround(-4000.0 * std::log10(share))));
}

WadyAttenuation WadyStreamAttenuation(int masterVolume, int bgmVolume, int fadeAmount, int fadeStep,
                                      bool silenced) {
  constexpr int kSilent = 9999;
  const int m = std::clamp(masterVolume, 0, 255), b = std::clamp(bgmVolume, 0, 255);
  int base = 5420 - m * b / 12;
  int extra = SquareLawAttenuation(WadyFadeShare(fadeAmount, fadeStep));
  // Cancels the base, so the total is 9999 whatever the volumes or fade.
  if (silenced) extra = kSilent - base;
  if (m == 0 || b == 0) {
    base = kSilent;
    extra = 0;
  }
  // Late in a fade the sum passes 10000, which the source's range ends at.
  return {base, std::clamp(base + extra, 0, 10000)};
}

double AttenuationFactor(int hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= 0) return 1.0;
  if (hundredthsOfDecibel >= 10000) return 0.0;
  return std::pow(10.0, -hundredthsOfDecibel / 2000.0);
}

}  // namespace orvo
