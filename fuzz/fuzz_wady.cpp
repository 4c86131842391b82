// WADY entries and looped sound files from arbitrary bytes. A header that passes the
// checks must decode within its data; the stream's chunks must match a plain
// per-frame model of the loop (wrap at the loop end, predictors from the
// header, silence after the wrap when playing once); and the decoded sound
// must encode again within the error bound. Byte 4 of the entry, which the
// reader ignores, picks play-once.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "sound/wady/looped_sound.h"
#include "sound/wady/wady.h"
#include "sound/wady/wady_encode.h"
#include "sound/wady/wady_stream.h"

namespace {

using namespace orvo;

// The format's rules written out plainly, one frame at a time.
struct PlainModel {
  const WadyHeader& h;
  std::span<const uint8_t> coded;
  bool playOnce;
  uint32_t next = 0;
  int predictor[2] = {0, 0};
  bool wrapped = false;

  void Frame(int16_t* out) {
    if (next >= h.loopEndFrame) {
      next = h.loopStartFrame;
      predictor[0] = h.loopPredictors[0];
      predictor[1] = h.loopPredictors[1];
      wrapped = true;
    }
    for (int c = 0; c < h.channels; ++c) {
      const uint8_t b = coded[size_t{next} * h.channels + c];
      const int v = b >= 0x80 ? b * 512 : predictor[c] + h.scale * kWadyDeltas[b];
      predictor[c] = static_cast<int16_t>(v & 0xFFFF);
      out[c] = playOnce && wrapped ? 0 : static_cast<int16_t>(predictor[c]);
    }
    ++next;
  }
};

void CheckStream(WadyHeader h, std::span<const uint8_t> coded, bool playOnce) {
  // The logic does not depend on the rate; a small one keeps runs quick.
  h.rate = 1 + h.rate % 1500;
  std::vector<int16_t> ring(WadyRingSamples(h));
  WadyStream stream;
  if (!StartWadyStream(h, coded, playOnce, &stream, ring)) std::abort();
  const size_t ch = static_cast<size_t>(h.channels);
  PlainModel model{h, coded, playOnce};
  std::vector<int16_t> want(ch);
  if (stream.shortSound) {
    // Played once from the start, loop points or not.
    WadyHeader linear = h;
    linear.loopEndFrame = h.frames;
    PlainModel once{linear, coded, false};
    for (size_t f = 0; f < h.frames; ++f) {
      once.Frame(want.data());
      if (!std::equal(want.begin(), want.end(), ring.begin() + f * ch)) std::abort();
    }
    if (std::any_of(ring.begin() + h.frames * ch, ring.end(), [](int16_t v) { return v != 0; }))
      std::abort();
    return;
  }
  for (size_t f = 0; f < ring.size() / ch; ++f) {
    model.Frame(want.data());
    if (!std::equal(want.begin(), want.end(), ring.begin() + f * ch)) std::abort();
  }
  std::vector<int16_t> chunk(WadyChunkSamples(h));
  for (int refill = 0; refill < 6; ++refill) {
    if (RefillWadyChunk(&stream, coded, playOnce, chunk) != refill % kWadyRingChunks) std::abort();
    if ((stream.wrapped && stream.nextFrame < h.loopStartFrame) ||
        stream.nextFrame > h.loopEndFrame)
      std::abort();
    for (size_t f = 0; f < h.rate; ++f) {
      model.Frame(want.data());
      if (!std::equal(want.begin(), want.end(), chunk.begin() + f * ch)) std::abort();
    }
    if (stream.wrapped != model.wrapped || stream.nextFrame != model.next) std::abort();
  }
}

void CheckEncode(std::span<const int16_t> pcm, int channels, uint32_t rate, int scale) {
  std::vector<uint8_t> entry;
  if (!EncodeWady(pcm, channels, rate, {.scale = scale == 0 ? 1 : scale}, &entry, nullptr))
    std::abort();
  WadyHeader h;
  std::span<const uint8_t> coded;
  if (!ParseWady(entry, &h, &coded, nullptr)) std::abort();
  std::vector<int16_t> again(pcm.size());
  if (!DecodeWadyRange(h, coded, 0, h.frames, again)) std::abort();
  for (size_t i = 0; i < pcm.size(); ++i)
    if (std::abs(pcm[i] - again[i]) > 511) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  WadyHeader h;
  std::span<const uint8_t> coded;
  if (ParseWady(input, &h, &coded, nullptr)) {
    if (h.channels < 1 || h.channels > 2 || h.loopStartFrame >= h.loopEndFrame ||
        h.loopEndFrame > h.frames || 48 + size_t{h.frames} * h.channels > size)
      std::abort();
    std::vector<int16_t> pcm(size_t{h.frames} * h.channels);
    if (!DecodeWadyRange(h, coded, 0, h.frames, pcm)) std::abort();
    CheckStream(h, coded, data[4] & 1);
    CheckEncode(pcm, h.channels, h.rate, h.scale);
  }
  LoopedSound looped;
  if (ReadLoopedSound(input, &looped, nullptr)) {
    const platform::DecodedSound& sound = looped.sound;
    const uint64_t frames = static_cast<uint64_t>(sound.Frames());
    if (looped.hasLoop &&
        (looped.loopStartFrame >= looped.loopEndFrame || looped.loopEndFrame > frames))
      std::abort();
    if (uint64_t{static_cast<uint32_t>(sound.rateHz)} * static_cast<uint64_t>(sound.channels) <=
        kWadyMaxSamplesPerSecond)
      CheckEncode(sound.samples, sound.channels, static_cast<uint32_t>(sound.rateHz), 9);
  }
  return 0;
}
