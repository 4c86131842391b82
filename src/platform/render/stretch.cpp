// Bilinear stretched drawing: each frame row is sampled from the picture into
// a scratch row of 8-bit pixels, which the span blender then draws (or, for
// a plain copy, straight into the frame row).
//
// Every frame column reads two neighbouring picture columns i0 and i0 + 1;
// at the right edge that pair is (w - 2, w - 1) with all the weight on the
// second, which is the edge pixel repeated, and a picture one pixel wide is
// read through a copy two pixels wide.
//
// Opaque pictures (and draws that ignore alpha) mix the channels as they are,
// in fixed point: weights are rounded to 14-bit fractions (a weight moves by
// at most 2^-15), each source row is mixed horizontally once into 8.8 fixed
// point (16 bits, offset by -32768 to fit signed lanes) and kept while the
// frame rows that need it are drawn, and two such rows mix vertically in 32
// bits. With the 8.8 rounding (2^-9) the sample lies within 1/50 of a unit
// of the exact one before its own rounding.
//
// Pictures with alpha are mixed alpha-weighted, so that transparent pixels
// lend no colour: each pixel is premultiplied in integers (colour x alpha,
// and 255 x alpha for the alpha channel, so that all four mix alike), two
// rows mix vertically with integer weights, exactly (the fraction itself
// where the rectangle is under 16384 pixels high), and the sums, kept as
// floats, mix horizontally with single-precision weights; the colour is then
// divided by the mixed alpha once per pixel. The sample lies within a few
// units in the last place of the exact one, as the plain single-precision
// mix did. Frame columns whose taps meet only clear pixels are not sampled.
//
// The portable, SSE2 and AVX2 loops do the same integer and IEEE steps in
// the same order and give the same bytes; the level in use is the
// compositor's (ActiveSimdLevel). Where AVX2 runs and each eight frame
// columns reach at most eight source columns (a zoom in), the mixed columns
// are kept as four planes, one a channel, so that eight pixels take their
// taps with one load and two permutes per channel, and the plain Alpha
// blend at full strength is done on the way instead of through a row.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/render/simd.h"

#include "platform/render/compositor.h"
#include "platform/render/draw.h"
#include "platform/render/picture.h"
#include "platform/render/pixel_rows.h"
#include "platform/render/scale.h"

namespace orvo::platform {
namespace {

constexpr int64_t kOne = 1 << 14;  // a weight of 1 in fixed point

// Where one frame column (or row) samples the picture: taps i0 and i1 and
// the weight of i1. Columns always have
// i1 = i0 + 1 (see the top of the file); rows of a picture one row high
// read row 0 twice.
struct Tap {
  int i0 = 0;
  int i1 = 0;
  uint32_t fixed = 0;  // the weight of i1 in units of 2^-14 (0..16384)
  float weight = 0;    // the same in single precision
  int64_t rest = 0;    // the same exactly, rest / den (den 0 at the edges)
  int64_t den = 0;
};

// Frame pixel j of a destination `length` pixels long has its centre at
// picture position u = ((2j + 1) * source - length) / (2 * length); taps
// outside the picture repeat its edge.
Tap MapTap(int64_t j, int64_t length, int source) {
  if (source == 1) return {};
  int64_t num = (2 * j + 1) * source - length;
  int64_t den = 2 * length;
  if (num <= 0) return {0, 1, 0, 0.0f};
  int64_t i0 = num / den;
  if (i0 >= source - 1) return {source - 2, source - 1, 1 << 14, 1.0f};
  int64_t rest = num % den;
  // den < 2^34, so rest << 15 fits.
  Tap t{static_cast<int>(i0), static_cast<int>(i0 + 1)};
  t.fixed = static_cast<uint32_t>((rest * kOne + den / 2) / den);
  t.weight = static_cast<float>(static_cast<double>(rest) / static_cast<double>(den));
  t.rest = rest;
  t.den = den;
  return t;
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

// A 32-bit weight pair (w1 << 16 | w0) for the 16-bit multiply-adds.
inline uint32_t WeightPair(uint32_t w1) { return w1 << 16 | static_cast<uint32_t>(kOne - w1); }

struct Scratch {
  // Per frame column (padded to a multiple of 8): the first tap, counted
  // from firstColumn, and its weight pair repeated over the four channel
  // lanes.
  std::vector<int> taps;
  std::vector<uint32_t> weights;
  int firstColumn = 0;  // the source columns the taps reach
  int lastColumn = 0;
  std::vector<uint32_t> row;  // the sampled frame row
  // Opaque pictures: two horizontally mixed source rows, 4 lanes a column,
  // with the picture row each holds.
  std::vector<int16_t> mixedRow[2];
  int mixedOf[2] = {-1, -1};
  // Pictures with alpha: per frame column the weights 1 - wx and wx; the
  // vertically mixed source columns, 4 lanes each.
  std::vector<float> columnWeights;
  std::vector<float> columns;
  // The same weights as two planes (1 - wx, wx), for the planar loop.
  std::vector<float> planarWeights[2];
};

Scratch& GetScratch() {
  static Scratch scratch;
  return scratch;
}

constexpr int kBias = 32 - 32768 * 64;  // rounding and the -32768 offset of the 8.8 lanes
// The rows' offset comes back as 32768 * 2^14, with 2^21 more for rounding.
constexpr int kUnbias = 32768 * (1 << 14) + (1 << 21);

// ---- Opaque: mixed as they are ----

// Source row `src` (from firstColumn) mixed horizontally for frame columns
// [0, count): per channel round((p0 * w0 + p1 * w1) / 64) - 32768.
void MixColumnsPortable(const uint32_t* src, const Scratch& s, int count, int16_t* out) {
  for (int i = 0; i < count; ++i) {
    uint32_t a = src[s.taps[i]];
    uint32_t b = src[s.taps[i] + 1];
    int w0 = static_cast<int>(s.weights[4 * i] & 0xFFFF);
    int w1 = static_cast<int>(s.weights[4 * i] >> 16);
    for (int c = 0; c < 4; ++c) {
      int v = static_cast<int>((a >> (8 * c)) & 0xFF) * w0 +
              static_cast<int>((b >> (8 * c)) & 0xFF) * w1 + kBias;
      out[4 * i + c] = static_cast<int16_t>(v >> 6);
    }
  }
}

// Two rows of 8.8 lanes mixed vertically into 8-bit pixels.
void MixRowsPortable(const int16_t* top, const int16_t* bottom, uint32_t wy1, int count,
                     uint32_t* out) {
  const int w1 = static_cast<int>(wy1);
  const int w0 = static_cast<int>(kOne) - w1;
  for (int i = 0; i < count; ++i) {
    uint32_t p = 0;
    for (int c = 0; c < 4; ++c) {
      int v = top[4 * i + c] * w0 + bottom[4 * i + c] * w1 + kUnbias;
      p |= static_cast<uint32_t>(std::min(v >> 22, 255)) << (8 * c);
    }
    out[i] = p;
  }
}

#if ORVO_SSE2
inline __m128i LoadPair(const uint32_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Bytes p0, p1 of each channel side by side, for one column's pair.
inline __m128i Interleave(__m128i pair) { return _mm_unpacklo_epi8(pair, _mm_srli_si128(pair, 4)); }

void MixColumnsSse2(const uint32_t* src, const Scratch& s, int count, int16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi32(kBias);
  const int* taps = s.taps.data();
  const uint32_t* w = s.weights.data();
  for (int i = 0; i < count; i += 2) {
    __m128i pairs = _mm_unpacklo_epi64(Interleave(LoadPair(src + taps[i])),
                                       Interleave(LoadPair(src + taps[i + 1])));
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i)));
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i + 4)));
    lo = _mm_srai_epi32(_mm_add_epi32(lo, bias), 6);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, bias), 6);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_packs_epi32(lo, hi));
  }
}

void MixRowsSse2(const int16_t* top, const int16_t* bottom, uint32_t wy1, int count,
                 uint32_t* out) {
  const __m128i weights = _mm_set1_epi32(static_cast<int>(WeightPair(wy1)));
  const __m128i unbias = _mm_set1_epi32(kUnbias);
  for (int i = 0; i < count; i += 2) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * i));
    __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(t, b), weights);
    __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(t, b), weights);
    lo = _mm_srli_epi32(_mm_add_epi32(lo, unbias), 22);
    hi = _mm_srli_epi32(_mm_add_epi32(hi, unbias), 22);
    __m128i x = _mm_packs_epi32(lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(x, x));
  }
}
#endif

#if ORVO_AVX2
ORVO_TARGET_AVX2 inline __m256i LoadTwoPairs(const uint32_t* a, const uint32_t* b) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(LoadPair(a)), LoadPair(b), 1);
}

// Four columns a loop: columns i, i + 2 in the low halves, i + 1, i + 3 in
// the high ones, so that the pack puts them back in order.
ORVO_TARGET_AVX2 void MixColumnsAvx2(const uint32_t* src, const Scratch& s, int count,
                                     int16_t* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bias = _mm256_set1_epi32(kBias);
  const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4,
                                         1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const int* taps = s.taps.data();
  const uint32_t* w = s.weights.data();
  for (int i = 0; i < count; i += 4) {
    // Pairs of columns i, i + 1 (low half) and i + 2, i + 3 (high half).
    __m256i ab = _mm256_unpacklo_epi64(LoadTwoPairs(src + taps[i], src + taps[i + 2]),
                                       LoadTwoPairs(src + taps[i + 1], src + taps[i + 3]));
    __m256i pairs = _mm256_shuffle_epi8(ab, order);
    __m256i wLo = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i + 8)), 1);
    __m256i wHi = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i + 4))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * i + 12)), 1);
    __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi8(pairs, zero), wLo);
    __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi8(pairs, zero), wHi);
    lo = _mm256_srai_epi32(_mm256_add_epi32(lo, bias), 6);
    hi = _mm256_srai_epi32(_mm256_add_epi32(hi, bias), 6);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_packs_epi32(lo, hi));
  }
}

// Pixels i, i + 1 | i + 2, i + 3 as 16-bit lanes.
ORVO_TARGET_AVX2 inline __m256i MixFour(const int16_t* top, const int16_t* bottom,
                                        __m256i weights) {
  const __m256i unbias = _mm256_set1_epi32(kUnbias);
  __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
  __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(t, b), weights);
  __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(t, b), weights);
  lo = _mm256_srli_epi32(_mm256_add_epi32(lo, unbias), 22);
  hi = _mm256_srli_epi32(_mm256_add_epi32(hi, unbias), 22);
  return _mm256_packs_epi32(lo, hi);
}

ORVO_TARGET_AVX2 void MixRowsAvx2(const int16_t* top, const int16_t* bottom, uint32_t wy1,
                                  int count, uint32_t* out) {
  const __m256i weights = _mm256_set1_epi32(static_cast<int>(WeightPair(wy1)));
  for (int i = 0; i < count; i += 8) {
    __m256i x = _mm256_packus_epi16(MixFour(top + 4 * i, bottom + 4 * i, weights),
                                    MixFour(top + 4 * i + 16, bottom + 4 * i + 16,
                                            weights));  // 0 1 4 5 | 2 3 6 7
    x = _mm256_permute4x64_epi64(x, _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), x);
  }
}
#endif

using MixColumnsFn = void (*)(const uint32_t*, const Scratch&, int, int16_t*);
using MixRowsFn = void (*)(const int16_t*, const int16_t*, uint32_t, int, uint32_t*);

// Rows of pixels to be stretched: a picture's, or any others'.
struct Source {
  const uint32_t* pixels = nullptr;
  size_t stride = 0;  // pixels from one row to the next
  int width = 0;
  int height = 0;
};

// The mixed form of source row `r`, computed unless a slot holds it; the
// slot holding `keep` is not reused.
const int16_t* MixedRow(const Source& from, int r, int keep, Scratch& s, int padded,
                        MixColumnsFn mix) {
  for (int k = 0; k < 2; ++k) {
    if (s.mixedOf[k] == r) return s.mixedRow[k].data();
  }
  int k = s.mixedOf[0] == keep ? 1 : 0;
  mix(from.pixels + static_cast<size_t>(r) * from.stride + s.firstColumn, s, padded,
      s.mixedRow[k].data());
  s.mixedOf[k] = r;
  return s.mixedRow[k].data();
}

// ---- With alpha: premultiplied ----

// The two row weights of a premultiplied mix, w0 + w1 = unit <= 32767: the
// exact fraction rest / den as integers where den fits, else rounded.
struct RowWeights {
  int w0 = 1;
  int w1 = 0;
  int unit = 1;
};

RowWeights WeightsOf(const Tap& t) {
  if (t.den == 0) return t.weight == 0.0f ? RowWeights{1, 0, 1} : RowWeights{0, 1, 1};
  if (t.den <= 32767) {
    const auto den = static_cast<int>(t.den);
    const auto rest = static_cast<int>(t.rest);
    return {den - rest, rest, den};
  }
  const auto w1 = static_cast<int>((t.rest * 32767 + t.den / 2) / t.den);
  return {32767 - w1, w1, 32767};
}

// The alpha byte rounds up from this much below one half: an exact half
// rounds up (so that a sample of alpha one half shows; a None draw skips only
// alpha 0) even where the single-precision mix leaves it an ulp or two short.
constexpr float kHalfUp = 1.0f / (1 << 20);

// Columns [lo, hi] (from firstColumn) of two source rows premultiplied and
// mixed vertically, exactly: per lane q0 * w0 + q1 * w1 (below 2^31), with
// q = colour x alpha (255 x alpha for the alpha lane); kept as floats (the
// one rounding of the integer sum), ready for the horizontal mix.
void PremultiplyRowsPortable(const uint32_t* top, const uint32_t* bottom, RowWeights w, int lo,
                             int hi, float* out) {
  for (int i = lo; i <= hi; ++i) {
    const uint32_t a0 = top[i] >> 24;
    const uint32_t a1 = bottom[i] >> 24;
    for (int c = 0; c < 4; ++c) {
      const uint32_t c0 = c == 3 ? 255 : (top[i] >> (8 * c)) & 0xFF;
      const uint32_t c1 = c == 3 ? 255 : (bottom[i] >> (8 * c)) & 0xFF;
      out[4 * i + c] = static_cast<float>(static_cast<int32_t>(c0 * a0) * w.w0 +
                                          static_cast<int32_t>(c1 * a1) * w.w1);
    }
  }
}

// The sample of frame columns [from, to) from the mixed source columns, in
// single precision: per lane n = m0 * (1 - wx) + m1 * wx; the alpha byte is
// round(n_alpha * alphaScale) (halves up, see kHalfUp), with alphaScale = 1 / (255 x
// the rows' unit), each colour byte round(n * 255 / n_alpha) (0 where the
// taps are all clear).
inline uint32_t Unpremultiply(const float n[4], float alphaScale) {
  const float scale = 255.0f / std::max(n[3], 1.0f);
  uint32_t p = 0;
  for (int c = 0; c < 3; ++c) {
    const int v = static_cast<int>(n[c] * scale + 0.5f);
    p |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * c);
  }
  const int a = static_cast<int>(n[3] * alphaScale + (0.5f + kHalfUp));
  return p | static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24;
}

void UnpremultiplyColumnsPortable(const float* mixed, const Scratch& s, float alphaScale, int from,
                                  int to, uint32_t* out) {
  for (int i = from; i < to; ++i) {
    const float* m = mixed + 4 * s.taps[i];
    const float* w = &s.columnWeights[2 * static_cast<size_t>(i)];
    float n[4];
    for (int c = 0; c < 4; ++c) n[c] = m[c] * w[0] + m[4 + c] * w[1];
    out[i] = Unpremultiply(n, alphaScale);
  }
}

#if ORVO_SSE2
// Two pixels (low half of `p`) as 16-bit lanes times (a, a, a, 255) each.
inline __m128i Premultiplied(__m128i p) {
  const __m128i x = _mm_unpacklo_epi8(p, _mm_setzero_si128());
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
  a = _mm_or_si128(_mm_and_si128(a, _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0)),
                   _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255));
  return _mm_mullo_epi16(x, a);
}

// The 16-bit lanes hold q - 32768 so that they fit the signed multiply-add;
// the offset comes back as 32768 x unit.
void PremultiplyRowsSse2(const uint32_t* top, const uint32_t* bottom, RowWeights w, int lo, int hi,
                         float* out) {
  const __m128i weights = _mm_set1_epi32(w.w1 << 16 | w.w0);
  const __m128i offset = _mm_set1_epi16(-32768);
  const __m128i unbias = _mm_set1_epi32(32768 * w.unit);
  int i = lo;
  for (; i + 2 <= hi + 1; i += 2) {
    const __m128i t = _mm_add_epi16(Premultiplied(LoadPair(top + i)), offset);
    const __m128i b = _mm_add_epi16(Premultiplied(LoadPair(bottom + i)), offset);
    const __m128i l = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(t, b), weights), unbias);
    const __m128i h = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(t, b), weights), unbias);
    _mm_storeu_ps(out + 4 * i, _mm_cvtepi32_ps(l));
    _mm_storeu_ps(out + 4 * i + 4, _mm_cvtepi32_ps(h));
  }
  if (i <= hi) PremultiplyRowsPortable(top, bottom, w, i, hi, out);
}

// One pixel's sums to its 8-bit channels, still in 32-bit lanes.
inline __m128i UnpremultiplyPixel(__m128 n, float alphaScale) {
  const __m128 alpha = _mm_max_ps(_mm_shuffle_ps(n, n, _MM_SHUFFLE(3, 3, 3, 3)), _mm_set1_ps(1.0f));
  const __m128 colourScale = _mm_div_ps(_mm_set1_ps(255.0f), alpha);
  const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
  const __m128 scale = _mm_or_ps(_mm_andnot_ps(alphaLane, colourScale),
                                 _mm_and_ps(alphaLane, _mm_set1_ps(alphaScale)));
  const __m128 half = _mm_setr_ps(0.5f, 0.5f, 0.5f, 0.5f + kHalfUp);
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(n, scale), half));
}

inline __m128 ColumnSums(const float* m, const float* w) {
  return _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(m), _mm_load1_ps(w)),
                    _mm_mul_ps(_mm_loadu_ps(m + 4), _mm_load1_ps(w + 1)));
}

void UnpremultiplyColumnsSse2(const float* mixed, const Scratch& s, float alphaScale, int from,
                              int to, uint32_t* out) {
  const int* taps = s.taps.data();
  const float* w = s.columnWeights.data();
  int i = from;
  for (; i + 2 <= to; i += 2) {
    __m128i a = UnpremultiplyPixel(ColumnSums(mixed + 4 * taps[i], w + 2 * i), alphaScale);
    __m128i b = UnpremultiplyPixel(ColumnSums(mixed + 4 * taps[i + 1], w + 2 * i + 2), alphaScale);
    __m128i x = _mm_packs_epi32(a, b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(x, x));
  }
  if (i < to) UnpremultiplyColumnsPortable(mixed, s, alphaScale, i, to, out);
}
#endif

#if ORVO_AVX2
// Four pixels as 16-bit lanes times (a, a, a, 255) each.
ORVO_TARGET_AVX2 inline __m256i PremultipliedFour(const uint32_t* p) {
  const __m256i x = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
  a = _mm256_blend_epi16(a, _mm256_set1_epi16(255), 0x88);
  return _mm256_mullo_epi16(x, a);
}

ORVO_TARGET_AVX2 void PremultiplyRowsAvx2(const uint32_t* top, const uint32_t* bottom, RowWeights w,
                                          int lo, int hi, float* out) {
  const __m256i weights = _mm256_set1_epi32(w.w1 << 16 | w.w0);
  const __m256i offset = _mm256_set1_epi16(-32768);
  const __m256i unbias = _mm256_set1_epi32(32768 * w.unit);
  int i = lo;
  for (; i + 4 <= hi + 1; i += 4) {
    const __m256i t = _mm256_add_epi16(PremultipliedFour(top + i), offset);
    const __m256i b = _mm256_add_epi16(PremultipliedFour(bottom + i), offset);
    // Columns i, i + 2 and i + 1, i + 3.
    const __m256i l =
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(t, b), weights), unbias);
    const __m256i h =
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(t, b), weights), unbias);
    _mm256_storeu_ps(out + 4 * i, _mm256_cvtepi32_ps(_mm256_permute2x128_si256(l, h, 0x20)));
    _mm256_storeu_ps(out + 4 * i + 8, _mm256_cvtepi32_ps(_mm256_permute2x128_si256(l, h, 0x31)));
  }
  if (i <= hi) PremultiplyRowsSse2(top, bottom, w, i, hi, out);
}

// The sums of two columns as [first | second]; `w` holds both columns'
// weight pairs.
ORVO_TARGET_AVX2 inline __m256 TwoColumnSums(const float* ma, const float* mb, const float* w) {
  const __m256 pairs = _mm256_castps128_ps256(_mm_loadu_ps(w));
  const __m256 wa = _mm256_permutevar8x32_ps(pairs, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
  const __m256 wb = _mm256_permutevar8x32_ps(pairs, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
  const __m256 a = _mm256_mul_ps(_mm256_loadu_ps(ma), wa);
  const __m256 b = _mm256_mul_ps(_mm256_loadu_ps(mb), wb);
  return _mm256_add_ps(_mm256_permute2f128_ps(a, b, 0x20), _mm256_permute2f128_ps(a, b, 0x31));
}

// Two pixels' sums with the colour scale of each (in every lane of its
// half) to their 8-bit channels, still in 32-bit lanes.
ORVO_TARGET_AVX2 inline __m256i UnpremultiplyTwo(__m256 n, __m256 colourScale, __m256 alphaScale) {
  const __m256 scale = _mm256_blend_ps(colourScale, alphaScale, 0x88);
  const __m256 half =
      _mm256_setr_ps(0.5f, 0.5f, 0.5f, 0.5f + kHalfUp, 0.5f, 0.5f, 0.5f, 0.5f + kHalfUp);
  return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(n, scale), half));
}

ORVO_TARGET_AVX2 void UnpremultiplyColumnsAvx2(const float* mixed, const Scratch& s,
                                               float alphaScale, int from, int to, uint32_t* out) {
  const int* taps = s.taps.data();
  const float* w = s.columnWeights.data();
  const __m256 scale = _mm256_set1_ps(alphaScale);
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int i = from;
  for (; i + 4 <= to; i += 4) {
    const __m256 ab = TwoColumnSums(mixed + 4 * taps[i], mixed + 4 * taps[i + 1], w + 2 * i);
    const __m256 cd =
        TwoColumnSums(mixed + 4 * taps[i + 2], mixed + 4 * taps[i + 3], w + 2 * i + 4);
    // One division for the four: alphas a c | b d, each twice.
    const __m256 alphas =
        _mm256_max_ps(_mm256_shuffle_ps(ab, cd, _MM_SHUFFLE(3, 3, 3, 3)), _mm256_set1_ps(1.0f));
    const __m256 colourScales = _mm256_div_ps(_mm256_set1_ps(255.0f), alphas);
    const __m256i x =
        _mm256_packs_epi32(UnpremultiplyTwo(ab, _mm256_permute_ps(colourScales, 0x00), scale),
                           UnpremultiplyTwo(cd, _mm256_permute_ps(colourScales, 0xAA), scale));
    const __m256i bytes = _mm256_packus_epi16(x, x);  // a c a c | b d b d
    const __m256i ordered = _mm256_permutevar8x32_epi32(bytes, order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(ordered));
  }
  if (i < to) UnpremultiplyColumnsSse2(mixed, s, alphaScale, i, to, out);
}
#endif

// ---- With alpha, in planes: one float plane per channel ----

// The same premultiplied mix with the mixed columns kept as four planes of
// `stride` floats (blue, green, red, alpha), so that eight frame columns
// take their taps from one load per channel where they reach at most eight
// neighbouring source columns (a zoom in). Each lane does the same integer
// and IEEE steps as above, and so gives the same bytes.
#if ORVO_AVX2
void PremultiplyPlanarPortable(const uint32_t* top, const uint32_t* bottom, RowWeights w, int lo,
                               int hi, float* planes, size_t stride) {
  for (int i = lo; i <= hi; ++i) {
    const uint32_t a0 = top[i] >> 24;
    const uint32_t a1 = bottom[i] >> 24;
    for (int c = 0; c < 4; ++c) {
      const uint32_t c0 = c == 3 ? 255 : (top[i] >> (8 * c)) & 0xFF;
      const uint32_t c1 = c == 3 ? 255 : (bottom[i] >> (8 * c)) & 0xFF;
      planes[c * stride + static_cast<size_t>(i)] = static_cast<float>(
          static_cast<int32_t>(c0 * a0) * w.w0 + static_cast<int32_t>(c1 * a1) * w.w1);
    }
  }
}

void UnpremultiplyPlanarPortable(const float* planes, size_t stride, const Scratch& s,
                                 float alphaScale, int from, int to, uint32_t* out) {
  for (int i = from; i < to; ++i) {
    const auto t = static_cast<size_t>(s.taps[i]);
    const float* w = &s.columnWeights[2 * static_cast<size_t>(i)];
    float n[4];
    for (int c = 0; c < 4; ++c) {
      const float* plane = planes + c * stride;
      n[c] = plane[t] * w[0] + plane[t + 1] * w[1];
    }
    out[i] = Unpremultiply(n, alphaScale);
  }
}

// One channel of eight pixels (each in the low byte of its lane), times
// the alpha lanes, for both rows; mixed with the row weights, exactly.
ORVO_TARGET_AVX2 inline __m256 MixChannel(__m256i c0, __m256i a0, __m256i c1, __m256i a1,
                                          __m256i weights, __m256i unbias) {
  const __m256i q0 = _mm256_mullo_epi16(c0, a0);  // c x a < 2^16, high halves 0
  const __m256i q1 = _mm256_mullo_epi16(c1, a1);
  // (q0 - 32768, q1 - 32768) as signed 16-bit pairs for the multiply-add.
  const __m256i pairs = _mm256_xor_si256(_mm256_or_si256(q0, _mm256_slli_epi32(q1, 16)),
                                         _mm256_set1_epi32(static_cast<int>(0x80008000u)));
  return _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_madd_epi16(pairs, weights), unbias));
}

ORVO_TARGET_AVX2 void PremultiplyPlanarAvx2(const uint32_t* top, const uint32_t* bottom,
                                            RowWeights w, int lo, int hi, float* planes,
                                            size_t stride) {
  const __m256i weights = _mm256_set1_epi32(w.w1 << 16 | w.w0);
  const __m256i unbias = _mm256_set1_epi32(32768 * w.unit);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i full = _mm256_set1_epi32(255);
  int i = lo;
  for (; i + 8 <= hi + 1; i += 8) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
    const __m256i ta = _mm256_srli_epi32(t, 24);
    const __m256i ba = _mm256_srli_epi32(b, 24);
    _mm256_storeu_ps(planes + i, MixChannel(_mm256_and_si256(t, byte), ta,
                                            _mm256_and_si256(b, byte), ba, weights, unbias));
    _mm256_storeu_ps(
        planes + stride + i,
        MixChannel(_mm256_and_si256(_mm256_srli_epi32(t, 8), byte), ta,
                   _mm256_and_si256(_mm256_srli_epi32(b, 8), byte), ba, weights, unbias));
    _mm256_storeu_ps(
        planes + 2 * stride + i,
        MixChannel(_mm256_and_si256(_mm256_srli_epi32(t, 16), byte), ta,
                   _mm256_and_si256(_mm256_srli_epi32(b, 16), byte), ba, weights, unbias));
    _mm256_storeu_ps(planes + 3 * stride + i, MixChannel(full, ta, full, ba, weights, unbias));
  }
  if (i <= hi) PremultiplyPlanarPortable(top, bottom, w, i, hi, planes, stride);
}

// Eight sampled pixels over eight frame pixels as the compositor's plain
// Alpha blend at full strength does them (its AVX2 loop, in groups of four
// as its SSE2 one): a group of four clear pixels leaves the frame as it is,
// eight solid ones are stored, anything else blends.
ORVO_TARGET_AVX2 inline void BlendEight(uint32_t* dst, __m256i s) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i alphas = _mm256_and_si256(s, opaque);
  const auto clear = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, zero)));
  if (clear == 0xFFFFFFFFu) return;
  if (static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, opaque))) ==
      0xFFFFFFFFu) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);
    return;
  }
  const __m256i v255 = _mm256_set1_epi16(255);
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
  const __m256i sl = _mm256_unpacklo_epi8(s, zero);
  const __m256i sh = _mm256_unpackhi_epi8(s, zero);
  const __m256i al = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sl, 0xFF), 0xFF);
  const __m256i ah = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sh, 0xFF), 0xFF);
  const __m256i ol = _mm256_add_epi16(
      _mm256_mullo_epi16(sl, al),
      _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(v255, al)));
  const __m256i oh = _mm256_add_epi16(
      _mm256_mullo_epi16(sh, ah),
      _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(v255, ah)));
  const __m256i round = _mm256_set1_epi16(128);
  const __m256i by257 = _mm256_set1_epi16(257);
  __m256i out =
      _mm256_or_si256(_mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(ol, round), by257),
                                          _mm256_mulhi_epu16(_mm256_add_epi16(oh, round), by257)),
                      opaque);
  // A half of four clear pixels keeps the frame's bytes, alpha included.
  const __m256i keep =
      _mm256_setr_epi32((clear & 0xFFFF) == 0xFFFF ? -1 : 0, (clear & 0xFFFF) == 0xFFFF ? -1 : 0,
                        (clear & 0xFFFF) == 0xFFFF ? -1 : 0, (clear & 0xFFFF) == 0xFFFF ? -1 : 0,
                        (clear >> 16) == 0xFFFF ? -1 : 0, (clear >> 16) == 0xFFFF ? -1 : 0,
                        (clear >> 16) == 0xFFFF ? -1 : 0, (clear >> 16) == 0xFFFF ? -1 : 0);
  out = _mm256_blendv_epi8(out, d, keep);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
}

// The sampled pixels of the eight frame columns from i; where their taps
// reach too far apart the portable loop writes them to out[] first.
ORVO_TARGET_AVX2 inline __m256i SampleEight(const float* planes, size_t stride, const Scratch& s,
                                            float alphaScale, int i, uint32_t* out) {
  const int* taps = s.taps.data();
  const int base = std::min(taps[i], taps[i + 7]);
  if (std::max(taps[i], taps[i + 7]) + 1 - base > 7) {
    UnpremultiplyPlanarPortable(planes, stride, s, alphaScale, i, i + 8, out);
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
  }
  const __m256i at0 = _mm256_sub_epi32(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps + i)), _mm256_set1_epi32(base));
  const __m256i at1 = _mm256_add_epi32(at0, _mm256_set1_epi32(1));
  const __m256 w0 = _mm256_loadu_ps(s.planarWeights[0].data() + i);
  const __m256 w1 = _mm256_loadu_ps(s.planarWeights[1].data() + i);
  __m256 n[4];
  for (int c = 0; c < 4; ++c) {
    const __m256 v = _mm256_loadu_ps(planes + c * stride + base);
    n[c] = _mm256_add_ps(_mm256_mul_ps(_mm256_permutevar8x32_ps(v, at0), w0),
                         _mm256_mul_ps(_mm256_permutevar8x32_ps(v, at1), w1));
  }
  const __m256 half = _mm256_set1_ps(0.5f);
  const __m256 colourScale =
      _mm256_div_ps(_mm256_set1_ps(255.0f), _mm256_max_ps(n[3], _mm256_set1_ps(1.0f)));
  const __m256i blue = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(n[0], colourScale), half));
  const __m256i green = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(n[1], colourScale), half));
  const __m256i red = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(n[2], colourScale), half));
  const __m256i alpha = _mm256_cvttps_epi32(_mm256_add_ps(
      _mm256_mul_ps(n[3], _mm256_set1_ps(alphaScale)), _mm256_set1_ps(0.5f + kHalfUp)));
  const __m256i bytes =
      _mm256_packus_epi16(_mm256_packs_epi32(blue, green), _mm256_packs_epi32(red, alpha));
  // B0-3 G0-3 R0-3 A0-3 per half back to pixels.
  const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4,
                                         8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm256_shuffle_epi8(bytes, order);
}

// Frame columns [from, to) sampled into out[from, to), or, with `Onto`,
// blended straight onto dst[from, to) by the plain Alpha blend (BlendEight),
// leaving out[] for the columns it could not take in eights, which the
// caller blends: the tail, and on return *done tells where it starts.
template <bool Onto>
ORVO_TARGET_AVX2 void UnpremultiplyPlanarAvx2(const float* planes, size_t stride, const Scratch& s,
                                              float alphaScale, int from, int to, uint32_t* out,
                                              uint32_t* dst, int* done) {
  int i = from;
  for (; i + 8 <= to; i += 8) {
    const __m256i pixels = SampleEight(planes, stride, s, alphaScale, i, out);
    if constexpr (Onto) {
      BlendEight(dst + i, pixels);
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
    }
  }
  *done = i;
  if (i == to) return;
  if (to - from < 8) {
    UnpremultiplyPlanarPortable(planes, stride, s, alphaScale, i, to, out);
    return;
  }
  // The last eight columns again, reaching back over ones already done:
  // out[] gets the same bytes there, and the tail is left to the caller
  // (with `Onto`) or done.
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + to - 8),
                      SampleEight(planes, stride, s, alphaScale, to - 8, out));
  if constexpr (!Onto) *done = to;
}

// Whether every group of eight frame columns reaches at most eight
// neighbouring source columns, so that the planar loop takes them at once.
bool TapsFitPlanes(const Scratch& s, int count) {
  for (int i = 0; i + 8 <= count; i += 8) {
    if (std::abs(s.taps[i + 7] - s.taps[i]) + 1 > 7) return false;
  }
  return true;
}
#endif

using PremultiplyRowsFn = void (*)(const uint32_t*, const uint32_t*, RowWeights, int, int, float*);
using UnpremultiplyFn = void (*)(const float*, const Scratch&, float, int, int, uint32_t*);

// The loops of one level: the opaque mix and the premultiplied one.
struct Loops {
  MixColumnsFn mixColumns = MixColumnsPortable;
  MixRowsFn mixRows = MixRowsPortable;
  PremultiplyRowsFn premultiplyRows = PremultiplyRowsPortable;
  UnpremultiplyFn unpremultiply = UnpremultiplyColumnsPortable;
};

Loops PickLoops(int level) {
  Loops loops;
#if ORVO_SSE2
  if (level >= SimdLevel::Sse2) {
    loops = {MixColumnsSse2, MixRowsSse2, PremultiplyRowsSse2, UnpremultiplyColumnsSse2};
  }
#endif
#if ORVO_AVX2
  if (level >= SimdLevel::Avx2) {
    loops = {MixColumnsAvx2, MixRowsAvx2, PremultiplyRowsAvx2, UnpremultiplyColumnsAvx2};
  }
#endif
  (void)level;
  return loops;
}

// Columns [*lo, *hi) of row y hold all of its pixels that are not clear
// (widened to take in another row's); a row without runs counts as full.
void WidenToNonClear(const Picture& pic, int y, int* lo, int* hi) {
  if (pic.rowRuns.empty()) {
    *lo = 0;
    *hi = pic.width;
    return;
  }
  int start = 0;
  for (uint32_t k = pic.rowRuns[y]; k < pic.rowRuns[y + 1]; ++k) {
    const AlphaRun& run = pic.runs[k];
    if (run.kind != AlphaClass::Clear) {
      *lo = std::min(*lo, start);
      *hi = std::max(*hi, run.end);
    }
    start = run.end;
  }
}

// The frame columns [*from, *to) of the row whose taps reach source columns
// [lo, hi); taps run one way along the row, so they form one stretch.
void ColumnsReaching(const Scratch& s, int count, bool mirrored, int lo, int hi, int* from,
                     int* to) {
  const int* begin = s.taps.data();
  const int* end = begin + count;
  lo -= s.firstColumn;
  hi -= s.firstColumn;
  auto before = [lo](int t) { return t + 1 < lo; };
  auto after = [hi](int t) { return t >= hi; };
  const int* first;
  const int* last;
  if (!mirrored) {
    first = std::partition_point(begin, end, before);
    last = std::partition_point(first, end, [&](int t) { return !after(t); });
  } else {
    first = std::partition_point(begin, end, after);
    last = std::partition_point(first, end, [&](int t) { return !before(t); });
  }
  *from = static_cast<int>(first - begin);
  *to = static_cast<int>(last - begin);
}

// Rows one pixel wide as rows two pixels wide, each pixel doubled, in
// `wide` (which the result points into).
Source Widened(const Source& from, PixelBuffer* wide) {
  if (from.width != 1) return from;
  wide->resize(2 * static_cast<size_t>(from.height));
  for (int y = 0; y < from.height; ++y) {
    (*wide)[2 * static_cast<size_t>(y)] = (*wide)[2 * static_cast<size_t>(y) + 1] =
        from.pixels[static_cast<size_t>(y) * from.stride];
  }
  return {wide->data(), 2, 2, from.height};
}

// A picture one pixel wide as one two pixels wide (see Widened above).
const Picture& Widened(const Picture& pic) {
  if (pic.width != 1) return pic;
  static Picture wide;
  wide.width = 2;
  wide.height = pic.height;
  wide.opaque = pic.opaque;
  Widened(Source{pic.pixels.data(), 1, 1, pic.height}, &wide.pixels);
  IndexAlphaRuns(&wide);
  return wide;
}

// The column taps of a stretch along `ax` from `sourceWidth` columns: the
// scratch holds them for `count` frame columns, padded to a multiple of 8.
void SetColumnTaps(const Axis& ax, int sourceWidth, Scratch& s, int* count, int* padded) {
  *count = ax.clipEnd - ax.clipStart;
  *padded = (*count + 7) / 8 * 8;
  s.taps.resize(*padded);
  s.weights.resize(4 * static_cast<size_t>(*padded));
  s.columnWeights.resize(2 * static_cast<size_t>(*padded));
  for (int i = 0; i < *padded; ++i) {
    const Tap t = AxisTap(ax, ax.clipStart + std::min(i, *count - 1), sourceWidth);
    s.taps[i] = t.i0;
    std::fill_n(&s.weights[4 * static_cast<size_t>(i)], 4, WeightPair(t.fixed));
    s.columnWeights[2 * static_cast<size_t>(i)] = 1.0f - t.weight;
    s.columnWeights[2 * static_cast<size_t>(i) + 1] = t.weight;
  }
  for (int k = 0; k < 2; ++k) {
    s.planarWeights[k].resize(*padded);
    for (int i = 0; i < *padded; ++i)
      s.planarWeights[k][i] = s.columnWeights[2 * static_cast<size_t>(i) + k];
  }
  // Taps run monotonically along the row, one way or the other; they are
  // kept relative to the first source column the row reaches.
  s.firstColumn = std::min(s.taps.front(), s.taps[*count - 1]);
  s.lastColumn = std::max(s.taps.front(), s.taps[*count - 1]) + 1;
  for (int& t : s.taps) t -= s.firstColumn;
  s.row.resize(*padded);
}

// The opaque stretch of `from` along the two axes, each frame row handed to
// `put(y, mixed row)` as 8-bit pixels; whole groups of eight are written
// straight to `direct(y)` when that gives a row to write to.
template <typename Direct, typename Put>
void StretchOpaqueRows(const Source& from, const Axis& ax, const Axis& ay, int level, Direct direct,
                       Put put) {
  Scratch& s = GetScratch();
  int count = 0;
  int padded = 0;
  SetColumnTaps(ax, from.width, s, &count, &padded);
  const Loops loops = PickLoops(level);
  for (auto& mixedRow : s.mixedRow) mixedRow.resize(4 * static_cast<size_t>(padded));
  s.mixedOf[0] = s.mixedOf[1] = -1;
  static PixelBuffer wide;
  const Source source = Widened(from, &wide);
  for (int y = ay.clipStart; y < ay.clipEnd; ++y) {
    const Tap ty = AxisTap(ay, y, source.height);
    const int16_t* top = MixedRow(source, ty.i0, ty.i1, s, padded, loops.mixColumns);
    const int16_t* bottom = MixedRow(source, ty.i1, ty.i0, s, padded, loops.mixColumns);
    uint32_t* dst = direct(y);
    const int whole = dst ? count / 8 * 8 : 0;
    if (whole > 0) loops.mixRows(top, bottom, ty.fixed, whole, dst);
    if (whole < count) {
      loops.mixRows(top + 4 * whole, bottom + 4 * whole, ty.fixed, padded - whole, s.row.data());
      put(y, whole, s.row.data(), count - whole);
    }
  }
}

}  // namespace

bool DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
  const Picture* found = FindPicture(handle);
  if (!found) return false;
  if (x2 - static_cast<int64_t>(x1) == found->width &&
      y2 - static_cast<int64_t>(y1) == found->height) {
    return DrawImage(x1, y1, handle, transparent);
  }
  if (!FrameIntact()) return true;
  SoftImage& frame = Frame();
  Axis ax;
  Axis ay;
  if (!MakeAxis(x1, x2, frame.width, &ax) || !MakeAxis(y1, y2, frame.height, &ay)) return true;
  SpanOp op = CurrentSpanOp(*found, transparent);
  op.dense = true;  // the clear stretches of each row are left out below
  SpanBlender blender = MakeSpanBlender(op);
  if (!blender.kernel) return true;
  const bool premultiplied = op.useAlpha && !op.sourceOpaque;
  const int level = ActiveSimdLevel();

  if (!premultiplied) {
    // A plain copy writes the whole groups of eight straight into the frame.
    StretchOpaqueRows(
        Source{found->pixels.data(), static_cast<size_t>(found->width), found->width,
               found->height},
        ax, ay, level, [&](int y) { return blender.copies ? &frame.at(ax.clipStart, y) : nullptr; },
        [&](int y, int from, const uint32_t* row, int n) {
          BlendSpan(blender, &frame.at(ax.clipStart + from, y), row, n);
        });
    return true;
  }

  const Picture& pic = Widened(*found);
  Scratch& s = GetScratch();
  int count = 0;
  int padded = 0;
  SetColumnTaps(ax, found->width, s, &count, &padded);
  const Loops loops = PickLoops(level);
  const size_t sourceColumns = static_cast<size_t>(s.lastColumn - s.firstColumn + 1);
#if ORVO_AVX2
  const bool planar = level >= SimdLevel::Avx2 && CpuHasAvx2() && TapsFitPlanes(s, count);
  // The plain Alpha blend at full strength is done on the way (BlendEight).
  const bool plainBlend = op.mode == BlendMode::Alpha && op.parameter == 255 && op.red == 255 &&
                          op.green == 255 && op.blue == 255;
#else
  const bool planar = false;
#endif
  // Planes are padded so that a load of eight from the last column stays inside.
  const size_t stride = sourceColumns + 8;
  s.columns.resize(planar ? 4 * stride : 4 * sourceColumns);
  for (int y = ay.clipStart; y < ay.clipEnd; ++y) {
    const Tap ty = AxisTap(ay, y, pic.height);
    int lo = pic.width;
    int hi = 0;
    WidenToNonClear(pic, ty.i0, &lo, &hi);
    WidenToNonClear(pic, ty.i1, &lo, &hi);
    int from = 0;
    int to = 0;
    if (lo < hi) ColumnsReaching(s, count, ax.mirrored, lo, hi, &from, &to);
    if (from >= to) continue;
    const int first = std::min(s.taps[from], s.taps[to - 1]);
    const int last = std::max(s.taps[from], s.taps[to - 1]) + 1;
    const size_t offset = static_cast<size_t>(s.firstColumn);
    const RowWeights w = WeightsOf(ty);
    const uint32_t* topRow = &pic.pixels[static_cast<size_t>(ty.i0) * pic.width + offset];
    const uint32_t* bottomRow = &pic.pixels[static_cast<size_t>(ty.i1) * pic.width + offset];
    const float alphaScale = 1.0f / (255.0f * static_cast<float>(w.unit));
#if ORVO_AVX2
    if (planar) {
      PremultiplyPlanarAvx2(topRow, bottomRow, w, first, last, s.columns.data(), stride);
      uint32_t* dst = &frame.at(ax.clipStart, y);
      int done = to;
      if (plainBlend) {
        UnpremultiplyPlanarAvx2<true>(s.columns.data(), stride, s, alphaScale, from, to,
                                      s.row.data(), dst, &done);
        BlendSpan(blender, dst + done, s.row.data() + done, to - done);
      } else {
        UnpremultiplyPlanarAvx2<false>(s.columns.data(), stride, s, alphaScale, from, to,
                                       s.row.data(), nullptr, &done);
        BlendSpan(blender, dst + from, s.row.data() + from, to - from);
      }
      continue;
    }
#endif
    loops.premultiplyRows(topRow, bottomRow, w, first, last, s.columns.data());
    loops.unpremultiply(s.columns.data(), s, alphaScale, from, to, s.row.data());
    BlendSpan(blender, &frame.at(ax.clipStart + from, y), s.row.data() + from, to - from);
  }
  return true;
}

void ScalePixels(const uint32_t* src, int srcWidth, int srcHeight, size_t srcStride, uint32_t* dst,
                 int dstWidth, int dstHeight, size_t dstStride) {
  if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
  Axis ax;
  Axis ay;
  MakeAxis(0, dstWidth, dstWidth, &ax);
  MakeAxis(0, dstHeight, dstHeight, &ay);
  StretchOpaqueRows(
      Source{src, srcStride, srcWidth, srcHeight}, ax, ay, ActiveSimdLevel(),
      [&](int y) { return dst + static_cast<size_t>(y) * dstStride; },
      [&](int y, int from, const uint32_t* row, int n) {
        CopyPixels(dst + static_cast<size_t>(y) * dstStride + from, row, static_cast<size_t>(n));
      });
}

}  // namespace orvo::platform
