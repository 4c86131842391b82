/*
 * Turns 16-bit PCM, or a sound file decoded to it, into a complete WADY entry in memory. A file
 * yields samples and perhaps a loop, loop points given by hand replace that loop's, and the result
 * takes the same path as raw PCM. That path checks the input, picks a delta scale by trial coding
 * unless one is fixed, then writes the header and codes frame by frame. Trial and final coding
 * share one nearest-code search. The loop predictors are known only once coding reaches the loop
 * start, so they enter the header during that pass.
 */
#include "sound/wady/wady_encode.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/files/byte_order.h"
#include "sound/wady/looped_sound.h"
#include "sound/wady/wady.h"

namespace orvo {

namespace {

constexpr int kMinSample = -32768;
constexpr int kMaxSample = 32767;
// The scale search looks at this many frames at most: the whole sound when
// it is shorter, else blocks spread evenly over it.
constexpr size_t kSearchFrames = size_t{1} << 18;
constexpr size_t kSearchBlocks = 32;
// Scales tried first; the search then tries every scale between the best
// one's neighbours here.
constexpr std::array<int, 27> kScaleGrid = {1,  2,  3,  4,   5,   6,   8,   10,  12,
                                            14, 16, 20, 24,  28,  32,  40,  48,  56,
                                            64, 80, 96, 112, 128, 160, 192, 224, 255};

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// The delta magnitudes times one scale, for nearest-value searches.
struct ScaledDeltas {
  // Rises with the index, because the magnitudes rise and the scale is at least 1; the binary
  // search in Nearest needs that order.
  std::array<int, 64> value{};
  explicit ScaledDeltas(int scale) {
    for (size_t i = 0; i < value.size(); ++i) value[i] = kWadyMagnitudes[i] * scale;
  }
};

// `decoded` is the decoder's predictor after `byte`, ready to be the next call's `predictor`.
struct Code {
  uint8_t byte;
  int decoded;
};

// The code whose decoded value is nearest to `target` from `predictor`.
inline Code Nearest(const ScaledDeltas& deltas, int predictor, int target) {
  const int distance = target - predictor;
  const bool up = distance >= 0;
  const int wanted = up ? distance : -distance;
  // `target` is a sample, so a step of `wanted` never wraps; only the step
  // just above it can.
  const int room = up ? kMaxSample - predictor : predictor - kMinSample;
  const int* table = deltas.value.data();
  // Finds the first step not below `wanted`, then goes back one if there is none, if it would
  // leave the 16-bit range, or if the lower step is as near. The lower step is less than `wanted`,
  // so it fits. At scale 1, going from 0 to 11 lands on 12 (k = 6); 10 is equally near, so k
  // becomes 5.
  int k = static_cast<int>(std::lower_bound(table, table + 64, wanted) - table);
  if (k == 64 || table[k] > room || (k > 0 && wanted - table[k - 1] <= table[k] - wanted))
    k = std::max(k - 1, 0);
  const int step = table[k];
  const int byDelta = up ? predictor + step : predictor - step;
  const int deltaError = std::abs(target - byDelta);

  // Rounds to the nearest multiple of 512. The clamp matters at the top: 32767 rounds to level 64,
  // which has no code, so it becomes 63 (32256). Levels 0..63 are bytes 0x80..0xBF, -64..-1 are
  // 0xC0..0xFF.
  const int level = std::clamp((target + 256) >> 9, -64, 63);
  const int absolute = level * 512;
  if (std::abs(target - absolute) < deltaError)
    return {static_cast<uint8_t>(level >= 0 ? 0x80 + level : 0x100 + level), absolute};
  return {static_cast<uint8_t>(up || k == 0 ? k : 64 + k), byDelta};
}

// Squared error of coding frames [first, first + count) of one channel,
// starting from the sample before them as the predictor.
double ChannelError(std::span<const int16_t> pcm, int channels, int channel, size_t first,
                    size_t count, const ScaledDeltas& deltas) {
  const size_t stride = static_cast<size_t>(channels);
  // The decoder's real predictor would need everything before the block coded first, so the
  // original sample stands in for it; at frame 0 the real start value, 0, is known.
  int predictor = first == 0 ? 0 : pcm[(first - 1) * stride + channel];
  double sum = 0;
  for (size_t f = first; f < first + count; ++f) {
    const int target = pcm[f * stride + channel];
    predictor = Nearest(deltas, predictor, target).decoded;
    const double e = target - predictor;
    sum += e * e;
  }
  return sum;
}

double SearchError(std::span<const int16_t> pcm, int channels, int scale) {
  const ScaledDeltas deltas(scale);
  const size_t frames = pcm.size() / static_cast<size_t>(channels);
  const size_t blocks = frames <= kSearchFrames ? 1 : kSearchBlocks;
  const size_t length = frames <= kSearchFrames ? frames : kSearchFrames / kSearchBlocks;
  double sum = 0;
  for (size_t b = 0; b < blocks; ++b) {
    // Rounding the spacing down keeps the last block inside the sound: 1,000,000 frames give a
    // spacing of 31993, and block 31 covers 991783 up to 999975.
    const size_t first = blocks == 1 ? 0 : (frames - length) / (blocks - 1) * b;
    for (int c = 0; c < channels; ++c) sum += ChannelError(pcm, channels, c, first, length, deltas);
  }
  return sum;
}

int ChooseScale(std::span<const int16_t> pcm, int channels) {
  size_t best = 0;
  double bestError = -1;
  for (size_t i = 0; i < kScaleGrid.size(); ++i) {
    const double e = SearchError(pcm, channels, kScaleGrid[i]);
    if (bestError < 0 || e < bestError) {
      bestError = e;
      best = i;
    }
  }
  int scale = kScaleGrid[best];
  // A best grid scale of 40 gives 33..47 here. Scale 0 is left out, as it would make every delta
  // zero; 255 is the most the header byte holds.
  const int low = best > 0 ? kScaleGrid[best - 1] + 1 : 1;
  const int high = best + 1 < kScaleGrid.size() ? kScaleGrid[best + 1] - 1 : 255;
  for (int s = low; s <= high; ++s) {
    if (s == kScaleGrid[best]) continue;
    const double e = SearchError(pcm, channels, s);
    if (e < bestError) {
      bestError = e;
      scale = s;
    }
  }
  return scale;
}

}  // namespace

bool EncodeWady(std::span<const int16_t> pcm, int channels, uint32_t rate,
                const WadyEncodeOptions& options, std::vector<uint8_t>* out, std::string* error) {
  if (channels != 1 && channels != 2)
    return Fail(error, std::to_string(channels) + " channels (1 or 2)");
  if (rate == 0 || uint64_t{rate} * static_cast<uint64_t>(channels) > kWadyMaxSamplesPerSecond)
    return Fail(error, "rate " + std::to_string(rate) + " Hz × " + std::to_string(channels) +
                           " channels: at most 88200 samples a second");
  const size_t stride = static_cast<size_t>(channels);
  if (pcm.size() % stride != 0) return Fail(error, "the samples do not make whole frames");
  if (pcm.empty()) return Fail(error, "no samples");
  // Each sample becomes one byte, so this bound also keeps the loop's byte positions within their
  // u32 fields.
  if (pcm.size() > UINT32_MAX - kWadyHeaderSize)
    return Fail(error, "more than 4 GiB of coded data");
  const size_t frames = pcm.size() / stride;
  const size_t loopEnd = options.loopEndFrame == 0 ? frames : options.loopEndFrame;
  if (loopEnd > frames)
    return Fail(error, "loop end " + std::to_string(loopEnd) + " passes the " +
                           std::to_string(frames) + " frames of the sound");
  if (options.loopStartFrame >= loopEnd)
    return Fail(error, "loop start " + std::to_string(options.loopStartFrame) +
                           " is not before the loop end " + std::to_string(loopEnd));
  if (options.scale < 0 || options.scale > 255)
    return Fail(error, "scale " + std::to_string(options.scale) + " (1..255)");
  const int scale = options.scale != 0 ? options.scale : ChooseScale(pcm, channels);

  // Comes after every check, so refused input leaves `*out` untouched. The zero fill supplies the
  // unread fields at 4 and 16.
  out->assign(kWadyHeaderSize + pcm.size(), 0);
  uint8_t* h = out->data();
  std::memcpy(h, "WADY", 4);
  h[5] = static_cast<uint8_t>(scale);
  PutLe16(h + 6, static_cast<uint32_t>(channels));
  PutLe32(h + 8, rate);
  PutLe32(h + 12, static_cast<uint32_t>(pcm.size()));
  PutLe32(h + 20, loopEnd == frames ? 0 : static_cast<uint32_t>(loopEnd * stride));
  PutLe32(h + 24, static_cast<uint32_t>(options.loopStartFrame * stride));
  PutLe16(h + 32, 1);  // PCM
  PutLe16(h + 34, static_cast<uint32_t>(channels));
  PutLe32(h + 36, rate);
  PutLe32(h + 40, rate * static_cast<uint32_t>(channels) * 2);
  PutLe16(h + 44, static_cast<uint32_t>(channels) * 2);
  PutLe16(h + 46, 16);

  const ScaledDeltas deltas(scale);
  uint8_t* coded = h + kWadyHeaderSize;
  std::array<int, 2> predictors = {0, 0};
  for (size_t f = 0; f < frames; ++f) {
    // Saved before this frame is coded: its first delta builds on the state left by the frame
    // before, which a wrap must restore. A loop start of 0 stores zeros.
    if (f == options.loopStartFrame) {
      PutLe16(h + 28, static_cast<uint16_t>(predictors[0]));
      PutLe16(h + 30, static_cast<uint16_t>(predictors[1]));
    }
    for (size_t c = 0; c < stride; ++c) {
      const Code code = Nearest(deltas, predictors[c], pcm[f * stride + c]);
      coded[f * stride + c] = code.byte;
      predictors[c] = code.decoded;
    }
  }
  return true;
}

bool EncodeSoundFileAsWady(std::span<const uint8_t> file, const WadyLoopChoice& choice,
                           std::vector<uint8_t>* out, std::string* error) {
  LoopedSound s;
  if (!ReadLoopedSound(file, &s, error)) return false;
  WadyEncodeOptions options;
  if (s.hasLoop) {
    options.loopStartFrame = s.loopStartFrame;
    options.loopEndFrame = s.loopEndFrame;
  }
  // Each point is replaced on its own, so a start given alone keeps the file's end. An end given
  // as 0 means the end of the sound, even over a file's loop.
  options.loopStartFrame = choice.startFrame.value_or(options.loopStartFrame);
  options.loopEndFrame = choice.endFrame.value_or(options.loopEndFrame);
  return EncodeWady(s.sound.samples, s.sound.channels, static_cast<uint32_t>(s.sound.rateHz),
                    options, out, error);
}

}  // namespace orvo
