// Bilinear stretched drawing: each frame row is sampled from the picture into
// a scratch row of 8-bit pixels, which the span blender then draws.
//
// Pictures with alpha are sampled alpha-weighted in single-precision floats,
// four channels at a time. Opaque ones (and draws that ignore alpha) mix the
// channels as they are in integers: weights are rounded to 14-bit fractions,
// each source row is mixed horizontally once into 8.8 fixed point (16 bits,
// offset by -32768 to fit signed lanes) and kept while the frame rows that
// need it are drawn, and two such rows mix vertically in 32 bits. A weight
// moves by at most 2^-15 on each axis and the 8.8 rounding by 2^-9, so the
// sample lies within 1/50 of a unit of the exact one before its rounding:
// it differs from it only next to a rounding boundary.
#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/draw.h"
#include "platform/render/picture.h"
#include "platform/render/pixel4.h"

namespace orvo::platform {
namespace {

constexpr int64_t kOne = 1 << 14;  // a weight of 1 in fixed point

// Where one frame column (or row) samples the picture: taps i0 and i1, and
// the weight of i1 (0 <= weight < 1), also in units of 2^-14 (0..16384).
struct Tap {
  int i0 = 0;
  int i1 = 0;
  float weight = 0;
  uint32_t fixed = 0;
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
  int64_t rest = num % den;
  float weight = static_cast<float>(static_cast<double>(rest) / static_cast<double>(den));
  // den < 2^34, so rest << 14 fits.
  auto fixed = static_cast<uint32_t>((rest * kOne + den / 2) / den);
  return {static_cast<int>(i0), static_cast<int>(i0 + 1), weight, fixed};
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
  // The fixed-point path: per frame column (padded to an even count), the
  // weights of i0 and i1 as one 32-bit pair (w1 << 16 | w0), repeated over
  // the four channel lanes; and two horizontally mixed source rows, with the
  // picture row each holds.
  std::vector<uint32_t> fixed;
  std::vector<int16_t> mixedRow[2];
  int mixedOf[2] = {-1, -1};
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

// Source row `r` mixed horizontally: per frame column and channel,
// round((p0 * w0 + p1 * w1) / 64) - 32768, with w0 + w1 = 2^14.
void MixColumns(const Picture& pic, int r, const Scratch& s, int padded, int16_t* out) {
  const uint32_t* src = &pic.pixels[static_cast<size_t>(r) * pic.width + s.firstColumn];
  const Tap* columns = s.columns.data();
  const uint32_t* w = s.fixed.data();
  constexpr int kBias = 32 - 32768 * 64;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi32(kBias);
  for (int i = 0; i < padded; i += 2) {
    __m128i a = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(src[columns[i].i0])),
                                   _mm_cvtsi32_si128(static_cast<int>(src[columns[i + 1].i0])));
    __m128i b = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(src[columns[i].i1])),
                                   _mm_cvtsi32_si128(static_cast<int>(src[columns[i + 1].i1])));
    __m128i pairs = _mm_unpacklo_epi8(a, b);  // p0, p1 of each channel, byte by byte
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i)));
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i + 4)));
    lo = _mm_srai_epi32(_mm_add_epi32(lo, bias), 6);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, bias), 6);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packs_epi32(lo, hi));
  }
#else
  for (int i = 0; i < padded; ++i) {
    uint32_t a = src[columns[i].i0];
    uint32_t b = src[columns[i].i1];
    int w0 = static_cast<int>(w[4 * i] & 0xFFFF);
    int w1 = static_cast<int>(w[4 * i] >> 16);
    for (int c = 0; c < 4; ++c) {
      int v = static_cast<int>((a >> (8 * c)) & 0xFF) * w0 +
              static_cast<int>((b >> (8 * c)) & 0xFF) * w1 + kBias;
      out[4 * i + c] = static_cast<int16_t>(v >> 6);
    }
  }
#endif
}

// The mixed form of source row `r`, computed unless a slot holds it; the
// slot holding `keep` is not reused.
const int16_t* MixedRow(const Picture& pic, int r, int keep, Scratch& s, int padded) {
  for (int k = 0; k < 2; ++k) {
    if (s.mixedOf[k] == r) return s.mixedRow[k].data();
  }
  int k = s.mixedOf[0] == keep ? 1 : 0;
  MixColumns(pic, r, s, padded, s.mixedRow[k].data());
  s.mixedOf[k] = r;
  return s.mixedRow[k].data();
}

// Channels mixed as they are, in fixed point (see the top of the file).
void SampleRowFixed(const Picture& pic, const Tap& ty, Scratch& s, int padded) {
  const int16_t* top = MixedRow(pic, ty.i0, ty.i1, s, padded);
  const int16_t* bottom = MixedRow(pic, ty.i1, ty.i0, s, padded);
  const auto wy1 = static_cast<int>(ty.fixed);
  const auto wy0 = static_cast<int>(kOne) - wy1;
  // The rows' offset comes back as 32768 * 2^14, with 2^21 more for rounding.
  constexpr int kUnbias = 32768 * (1 << 14) + (1 << 21);
  uint32_t* out = s.row.data();
#if defined(__SSE2__)
  const __m128i weights = _mm_set1_epi32(wy1 << 16 | wy0);
  const __m128i unbias = _mm_set1_epi32(kUnbias);
  for (int i = 0; i < padded; i += 2) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * i));
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(t, b), weights);
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(t, b), weights);
    lo = _mm_srli_epi32(_mm_add_epi32(lo, unbias), 22);
    hi = _mm_srli_epi32(_mm_add_epi32(hi, unbias), 22);
    __m128i x = _mm_packs_epi32(lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(x, x));
  }
#else
  for (int i = 0; i < padded; ++i) {
    uint32_t p = 0;
    for (int c = 0; c < 4; ++c) {
      int v = top[4 * i + c] * wy0 + bottom[4 * i + c] * wy1 + kUnbias;
      p |= static_cast<uint32_t>(v >> 22) << (8 * c);
    }
    out[i] = p;
  }
#endif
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
  const int padded = count + (count & 1);
  if (!premultiplied) {
    s.columns.resize(padded, s.columns.back());
    s.row.resize(padded);
    s.fixed.resize(4 * static_cast<size_t>(padded));
    for (int i = 0; i < padded; ++i) {
      uint32_t w1 = s.columns[i].fixed;
      std::fill_n(&s.fixed[4 * static_cast<size_t>(i)], 4, w1 << 16 | (kOne - w1));
    }
    for (auto& mixedRow : s.mixedRow) mixedRow.resize(4 * static_cast<size_t>(padded));
    s.mixedOf[0] = s.mixedOf[1] = -1;
  }
  for (int y = ay.clipStart; y < ay.clipEnd; ++y) {
    Tap ty = AxisTap(ay, y, pic->height);
    if (premultiplied) {
      SampleRow<true>(*pic, ty, s, count);
    } else {
      SampleRowFixed(*pic, ty, s, padded);
    }
    BlendSpan(blender, &Frame().at(ax.clipStart, y), s.row.data(), count);
  }
  return true;
}

}  // namespace orvo::platform
