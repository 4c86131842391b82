// Bilinear stretched drawing: each frame row is sampled from the picture into
// a scratch row of 8-bit pixels, which the span blender then draws.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/draw.h"
#include "platform/picture.h"

namespace orvo::platform {
namespace {

// Weights are fixed point with 12 fraction bits, which keeps two channels of
// a pixel, each at most 255 * 4096 * 4096 < 2^32, apart in one 64-bit word.
constexpr int kWeightBits = 12;
constexpr uint64_t kOne = 1u << kWeightBits;

// Where one frame column (or row) samples the picture: taps i0 and i1, and
// the weight of i1 in 1/4096 steps.
struct Tap {
  int i0 = 0;
  int i1 = 0;
  uint64_t weight = 0;
};

// Frame pixel j of a destination `length` pixels long has its centre at
// picture position u = ((2j + 1) * source - length) / (2 * length); taps
// outside the picture repeat its edge.
Tap MapTap(int64_t j, int64_t length, int source) {
  int64_t num = (2 * j + 1) * source - length;
  int64_t den = 2 * length;
  if (num <= 0) return {};
  int64_t i0 = num / den;
  if (i0 >= source - 1) return {source - 1, source - 1, 0};
  uint64_t weight = static_cast<uint64_t>(((num % den) << kWeightBits) / den);
  return {static_cast<int>(i0), static_cast<int>(i0 + 1), weight};
}

// One extent of the stretch: the destination interval, the part of it inside
// the frame, and whether the picture runs backwards along it.
struct Axis {
  int64_t start = 0;   // first destination pixel
  int64_t length = 0;  // destination pixels
  bool mirrored = false;
  int clipStart = 0;  // frame pixels clipStart .. clipEnd - 1 are drawn
  int clipEnd = 0;
};

bool MakeAxis(int a, int b, int frameLength, Axis* axis) {
  axis->mirrored = b < a;
  axis->start = std::min(a, b);
  axis->length = std::abs(static_cast<int64_t>(b) - a);
  axis->clipStart = static_cast<int>(std::clamp<int64_t>(axis->start, 0, frameLength));
  axis->clipEnd = static_cast<int>(std::clamp<int64_t>(axis->start + axis->length, 0, frameLength));
  return axis->length > 0 && axis->clipStart < axis->clipEnd;
}

Tap AxisTap(const Axis& axis, int framePos, int source) {
  int64_t j = framePos - axis.start;
  if (axis.mirrored) j = axis.length - 1 - j;
  return MapTap(j, axis.length, source);
}

// Channels B and R of a pixel in the two halves of one word, G and A in another.
inline uint64_t SpreadBR(uint32_t p) {
  return (p & 0xFF) | static_cast<uint64_t>(p >> 16 & 0xFF) << 32;
}
inline uint64_t SpreadGA(uint32_t p) {
  return (p >> 8 & 0xFF) | static_cast<uint64_t>(p >> 24) << 32;
}

constexpr uint64_t kRoundBoth = (1ull << 23) | (1ull << 55);

inline uint32_t Gather(uint64_t br, uint64_t ga) {
  br += kRoundBoth;
  ga += kRoundBoth;
  return static_cast<uint32_t>((br >> 24 & 0xFF) | (ga >> 24 & 0xFF) << 8 | (br >> 56) << 16 |
                               (ga >> 56) << 24);
}

struct Scratch {
  std::vector<Tap> columns;
  std::vector<uint64_t> br;  // the vertically blended source row, per column
  std::vector<uint64_t> ga;
  std::vector<uint32_t> row;  // the sampled frame row
};

Scratch& GetScratch() {
  static Scratch scratch;
  return scratch;
}

// Colour channels interpolated as they are: for opaque pictures and draws
// that ignore alpha. The vertical pass runs once over the source columns the
// row needs, then each frame pixel mixes two of them.
void SampleStraight(const Picture& pic, const Tap& ty, Scratch& s, int count) {
  int lo = s.columns[0].i0;
  int hi = s.columns[0].i1;
  for (int i = 0; i < count; ++i) {
    lo = std::min(lo, s.columns[i].i0);
    hi = std::max(hi, s.columns[i].i1);
  }
  s.br.resize(hi - lo + 1);
  s.ga.resize(hi - lo + 1);
  const uint32_t* row0 = &pic.pixels[static_cast<size_t>(ty.i0) * pic.width];
  const uint32_t* row1 = &pic.pixels[static_cast<size_t>(ty.i1) * pic.width];
  uint64_t w1 = ty.weight;
  uint64_t w0 = kOne - w1;
  for (int c = lo; c <= hi; ++c) {
    s.br[c - lo] = SpreadBR(row0[c]) * w0 + SpreadBR(row1[c]) * w1;
    s.ga[c - lo] = SpreadGA(row0[c]) * w0 + SpreadGA(row1[c]) * w1;
  }
  const uint64_t* br = s.br.data() - lo;
  const uint64_t* ga = s.ga.data() - lo;
  for (int i = 0; i < count; ++i) {
    const Tap& t = s.columns[i];
    uint64_t x1 = t.weight;
    uint64_t x0 = kOne - x1;
    s.row[i] = Gather(br[t.i0] * x0 + br[t.i1] * x1, ga[t.i0] * x0 + ga[t.i1] * x1);
  }
}

// Colours weighted by alpha, so that transparent pixels lend none of theirs;
// the result is turned back into straight alpha.
void SamplePremultiplied(const Picture& pic, const Tap& ty, Scratch& s, int count) {
  const uint32_t* row0 = &pic.pixels[static_cast<size_t>(ty.i0) * pic.width];
  const uint32_t* row1 = &pic.pixels[static_cast<size_t>(ty.i1) * pic.width];
  for (int i = 0; i < count; ++i) {
    const Tap& t = s.columns[i];
    const uint32_t taps[4] = {row0[t.i0], row0[t.i1], row1[t.i0], row1[t.i1]};
    const uint64_t weights[4] = {(kOne - t.weight) * (kOne - ty.weight),
                                 t.weight * (kOne - ty.weight), (kOne - t.weight) * ty.weight,
                                 t.weight * ty.weight};
    uint64_t alpha = 0;
    uint64_t sum[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      uint64_t wa = weights[k] * (taps[k] >> 24);
      alpha += wa;
      for (int c = 0; c < 3; ++c) sum[c] += wa * (taps[k] >> (8 * c) & 0xFF);
    }
    uint32_t out = static_cast<uint32_t>((alpha + (1u << 23)) >> 24) << 24;
    if (alpha != 0) {
      for (int c = 0; c < 3; ++c)
        out |= static_cast<uint32_t>((sum[c] + alpha / 2) / alpha) << (8 * c);
    }
    s.row[i] = out;
  }
}

}  // namespace

bool DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
  const Picture* pic = FindPicture(handle);
  if (!pic) return false;
  if (x2 - static_cast<int64_t>(x1) == pic->width && y2 - static_cast<int64_t>(y1) == pic->height) {
    return DrawImage(x1, y1, handle, transparent);
  }
  const SoftImage& frame = Frame();
  Axis ax;
  Axis ay;
  if (!MakeAxis(x1, x2, frame.width, &ax) || !MakeAxis(y1, y2, frame.height, &ay)) return true;
  SpanOp op = CurrentSpanOp(*pic, transparent);
  SpanBlender blender = MakeSpanBlender(op);
  if (!blender.kernel) return true;
  bool premultiplied = op.useAlpha && !op.sourceOpaque;
  int count = ax.clipEnd - ax.clipStart;
  Scratch& s = GetScratch();
  s.columns.resize(count);
  s.row.resize(count);
  for (int i = 0; i < count; ++i) s.columns[i] = AxisTap(ax, ax.clipStart + i, pic->width);
  for (int y = ay.clipStart; y < ay.clipEnd; ++y) {
    Tap ty = AxisTap(ay, y, pic->height);
    if (premultiplied) {
      SamplePremultiplied(*pic, ty, s, count);
    } else {
      SampleStraight(*pic, ty, s, count);
    }
    BlendSpan(blender, &Frame().at(ax.clipStart, y), s.row.data(), count);
  }
  return true;
}

}  // namespace orvo::platform
