// Bilinear stretched drawing: each frame row is sampled from the picture into
// a scratch row of 8-bit pixels, which the span blender then draws. Sampling
// runs in single-precision floats, four channels at a time: exact enough that
// the weights need no rounding, and one SIMD register a pixel.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/draw.h"
#include "platform/picture.h"
#include "platform/pixel4.h"

namespace orvo::platform {
namespace {

// Where one frame column (or row) samples the picture: taps i0 and i1, and
// the weight of i1 (0 <= weight < 1).
struct Tap {
  int i0 = 0;
  int i1 = 0;
  float weight = 0;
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
  float weight = static_cast<float>(static_cast<double>(num % den) / static_cast<double>(den));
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

struct Scratch {
  std::vector<Tap> columns;     // per frame column, taps counted from firstColumn
  std::vector<Pixel4> weight0;  // per column: 1 - weight and weight, in every lane
  std::vector<Pixel4> weight1;
  int firstColumn = 0;  // the source columns the taps reach
  int lastColumn = 0;
  std::vector<Pixel4> mixed;  // the vertically mixed source row, per column
  std::vector<uint32_t> row;  // the sampled frame row
};

Scratch& GetScratch() {
  static Scratch scratch;
  return scratch;
}

// Mixes the two source rows of `ty` over the columns the frame row needs,
// then each frame pixel mixes two of those columns. Premultiplied: colours
// are weighted by alpha, so that transparent pixels lend none of theirs, and
// turned back into straight alpha at the end. Otherwise (opaque pictures,
// draws that ignore alpha) channels mix as they are.
template <bool Premultiplied>
void SampleRow(const Picture& pic, const Tap& ty, Scratch& s, int count) {
  const int lo = s.firstColumn;
  const int hi = s.lastColumn;
  Pixel4* mixed = s.mixed.data();
  const uint32_t* row0 = &pic.pixels[static_cast<size_t>(ty.i0) * pic.width];
  const uint32_t* row1 = &pic.pixels[static_cast<size_t>(ty.i1) * pic.width];
  const Pixel4 w0 = Splat(1.0f - ty.weight);
  const Pixel4 w1 = Splat(ty.weight);
  for (int c = lo; c <= hi; ++c) {
    Pixel4 top = Unpack(row0[c]);
    Pixel4 bottom = Unpack(row1[c]);
    if constexpr (Premultiplied) {
      top = Premultiply(top);
      bottom = Premultiply(bottom);
    }
    mixed[c - lo] = top * w0 + bottom * w1;
  }
  // Local pointers: the stores below could otherwise alias the vectors.
  const Tap* columns = s.columns.data();
  const Pixel4* weight0 = s.weight0.data();
  const Pixel4* weight1 = s.weight1.data();
  uint32_t* out = s.row.data();
  auto sample = [&](int i) {
    Pixel4 v = mixed[columns[i].i0] * weight0[i] + mixed[columns[i].i1] * weight1[i];
    if constexpr (Premultiplied) v = Unpremultiply(v);
    return v;
  };
  int i = 0;
  for (; i + 2 <= count; i += 2) Pack2(sample(i), sample(i + 1), out + i);
  if (i < count) out[i] = Pack(sample(i));
}

}  // namespace

bool DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
  const Picture* pic = FindPicture(handle);
  if (!pic) return false;
  if (x2 - static_cast<int64_t>(x1) == pic->width && y2 - static_cast<int64_t>(y1) == pic->height) {
    return DrawImage(x1, y1, handle, transparent);
  }
  if (!FrameIntact()) return true;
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
  s.weight0.resize(count);
  s.weight1.resize(count);
  for (int i = 0; i < count; ++i) {
    s.columns[i] = AxisTap(ax, ax.clipStart + i, pic->width);
    s.weight0[i] = Splat(1.0f - s.columns[i].weight);
    s.weight1[i] = Splat(s.columns[i].weight);
  }
  // Taps run monotonically along the row, one way or the other; they are
  // kept relative to the first source column the row reaches.
  s.firstColumn = std::min(s.columns.front().i0, s.columns.back().i0);
  s.lastColumn = std::max(s.columns.front().i1, s.columns.back().i1);
  s.mixed.resize(s.lastColumn - s.firstColumn + 1);
  for (Tap& t : s.columns) {
    t.i0 -= s.firstColumn;
    t.i1 -= s.firstColumn;
  }
  for (int y = ay.clipStart; y < ay.clipEnd; ++y) {
    Tap ty = AxisTap(ay, y, pic->height);
    if (premultiplied) {
      SampleRow<true>(*pic, ty, s, count);
    } else {
      SampleRow<false>(*pic, ty, s, count);
    }
    BlendSpan(blender, &Frame().at(ax.clipStart, y), s.row.data(), count);
  }
  return true;
}

}  // namespace orvo::platform
