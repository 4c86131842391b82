// Rotated and deformed drawing. Both map each frame pixel's centre back into
// the picture by an affine map, find per frame row the run of pixels that
// belong to the shape, sample those bilinearly into a scratch row and hand
// it to the span blender.
//
// The sampling is in double-precision positions and single-precision
// channels. Where the processor has AVX2 eight pixels are sampled at a
// time, channel by channel, with the same IEEE operations in the same order
// as the one-pixel form: the bytes are the same.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/compositor.h"
#include "platform/render/draw.h"
#include "platform/render/picture.h"
#include "platform/render/pixel4.h"

#include "platform/render/simd.h"

namespace orvo::platform {
namespace {

__extension__ typedef __int128 Wide;  // edge functions of far-off corners

// The picture position of the centre of frame pixel j on a row:
// base + step * (j - origin + 0.5). Rotation and triangles both use this one
// expression, for the inside tests and for the samples, so the two agree.
struct RowMap {
  double uBase = 0;
  double uStep = 0;
  double vBase = 0;
  double vStep = 0;
  int64_t origin = 0;
};

inline double Offset(const RowMap& m, int64_t j) { return static_cast<double>(j - m.origin) + 0.5; }

// Tap pair along one axis at picture position p (pixel centres at i + 0.5);
// beyond the edges the edge pixel repeats. Not-a-number counts as the start.
struct AxisTap {
  int i0;
  int i1;
  float weight;
};

inline AxisTap TapAt(double p, int size) {
  double q = p - 0.5;
  if (!(q > 0)) return {0, 0, 0.0f};
  if (q >= size - 1) return {size - 1, size - 1, 0.0f};
  int i0 = static_cast<int>(q);
  return {i0, i0 + 1, static_cast<float>(q - i0)};
}

inline Pixel4 Mix(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, float fx, float fy) {
  Pixel4 wx0 = Splat(1.0f - fx);
  Pixel4 wx1 = Splat(fx);
  Pixel4 top = Unpack(p00) * wx0 + Unpack(p10) * wx1;
  Pixel4 bottom = Unpack(p01) * wx0 + Unpack(p11) * wx1;
  return top * Splat(1.0f - fy) + bottom * Splat(fy);
}

// Alpha-weighted: colours are premultiplied by alpha before mixing and
// divided by the mixed alpha after, so clear pixels lend no colour. Four
// clear taps give clear black and four opaque ones mix as they are (the same
// value, without the detour).
inline uint32_t MixWeighted(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, float fx,
                            float fy) {
  uint32_t all = p00 & p10 & p01 & p11;
  uint32_t any = p00 | p10 | p01 | p11;
  if ((any >> 24) == 0) return 0;
  if ((all >> 24) == 0xFF) return Pack(Mix(p00, p10, p01, p11, fx, fy));
  Pixel4 wx0 = Splat(1.0f - fx);
  Pixel4 wx1 = Splat(fx);
  Pixel4 top = Premultiply(Unpack(p00)) * wx0 + Premultiply(Unpack(p10)) * wx1;
  Pixel4 bottom = Premultiply(Unpack(p01)) * wx0 + Premultiply(Unpack(p11)) * wx1;
  return Pack(Unpremultiply(top * Splat(1.0f - fy) + bottom * Splat(fy)));
}

template <bool Premultiplied>
void SampleRun(const Picture& pic, const RowMap& m, int64_t j0, int count, uint32_t* out) {
  const uint32_t* pixels = pic.pixels.data();
  for (int k = 0; k < count; ++k) {
    double t = Offset(m, j0 + k);
    AxisTap tx = TapAt(m.uBase + m.uStep * t, pic.width);
    AxisTap ty = TapAt(m.vBase + m.vStep * t, pic.height);
    const uint32_t* row0 = pixels + static_cast<size_t>(ty.i0) * pic.width;
    const uint32_t* row1 = pixels + static_cast<size_t>(ty.i1) * pic.width;
    uint32_t p00 = row0[tx.i0], p10 = row0[tx.i1], p01 = row1[tx.i0], p11 = row1[tx.i1];
    if constexpr (Premultiplied) {
      out[k] = MixWeighted(p00, p10, p01, p11, tx.weight, ty.weight);
    } else {
      out[k] = Pack(Mix(p00, p10, p01, p11, tx.weight, ty.weight));
    }
  }
}

#if ORVO_AVX2
// Four taps along one axis, as TapAt gives them, from four positions.
struct Taps4 {
  __m128i i0;
  __m128i i1;
  __m128 weight;
};

// A 64-bit lane mask narrowed to 32-bit lanes.
ORVO_TARGET_AVX2 inline __m128i Mask32(__m256d m) {
  const __m256i narrow = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(m), narrow));
}

ORVO_TARGET_AVX2 inline Taps4 TapsAt(__m256d p, int size) {
  const __m256d q = _mm256_sub_pd(p, _mm256_set1_pd(0.5));
  const __m128i inside = Mask32(_mm256_cmp_pd(q, _mm256_setzero_pd(), _CMP_GT_OQ));
  const __m128i beyond =
      _mm_and_si128(inside, Mask32(_mm256_cmp_pd(q, _mm256_set1_pd(size - 1), _CMP_GE_OQ)));
  const __m128i between = _mm_andnot_si128(beyond, inside);
  const __m128i i0 = _mm256_cvttpd_epi32(q);
  const __m128 weight = _mm256_cvtpd_ps(_mm256_sub_pd(q, _mm256_cvtepi32_pd(i0)));
  const __m128i last = _mm_and_si128(beyond, _mm_set1_epi32(size - 1));
  Taps4 t;
  t.i0 = _mm_or_si128(_mm_and_si128(between, i0), last);
  t.i1 = _mm_or_si128(_mm_and_si128(between, _mm_add_epi32(i0, _mm_set1_epi32(1))), last);
  t.weight = _mm_and_ps(_mm_castsi128_ps(between), weight);
  return t;
}

// The four channels of eight pixels as floats.
struct Channels8 {
  __m256 c[4];
};

ORVO_TARGET_AVX2 inline Channels8 Unpack8(__m256i p) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  Channels8 out;
  out.c[0] = _mm256_cvtepi32_ps(_mm256_and_si256(p, byte));
  out.c[1] = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 8), byte));
  out.c[2] = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 16), byte));
  out.c[3] = _mm256_cvtepi32_ps(_mm256_srli_epi32(p, 24));
  return out;
}

ORVO_TARGET_AVX2 inline Channels8 Premultiply8(Channels8 p) {
  for (int c = 0; c < 3; ++c) p.c[c] = _mm256_mul_ps(p.c[c], p.c[3]);
  return p;
}

// As Mix: the rows first, then between them.
ORVO_TARGET_AVX2 inline Channels8 Mix8(const Channels8& p00, const Channels8& p10,
                                       const Channels8& p01, const Channels8& p11, __m256 fx,
                                       __m256 fy) {
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 wx0 = _mm256_sub_ps(one, fx);
  const __m256 wy0 = _mm256_sub_ps(one, fy);
  Channels8 out;
  for (int c = 0; c < 4; ++c) {
    const __m256 top = _mm256_add_ps(_mm256_mul_ps(p00.c[c], wx0), _mm256_mul_ps(p10.c[c], fx));
    const __m256 bottom = _mm256_add_ps(_mm256_mul_ps(p01.c[c], wx0), _mm256_mul_ps(p11.c[c], fx));
    out.c[c] = _mm256_add_ps(_mm256_mul_ps(top, wy0), _mm256_mul_ps(bottom, fy));
  }
  return out;
}

// As Pack, eight pixels at once: rounded, saturated, in pixel order.
ORVO_TARGET_AVX2 inline __m256i Pack8(const Channels8& v) {
  const __m256 half = _mm256_set1_ps(0.5f);
  __m256i c[4];
  for (int k = 0; k < 4; ++k) c[k] = _mm256_cvttps_epi32(_mm256_add_ps(v.c[k], half));
  const __m256i bytes =
      _mm256_packus_epi16(_mm256_packs_epi32(c[0], c[1]), _mm256_packs_epi32(c[2], c[3]));
  // Per half: B0-3 G0-3 R0-3 A0-3, to pixels 0-3.
  const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4,
                                         8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm256_shuffle_epi8(bytes, order);
}

template <bool Premultiplied>
ORVO_TARGET_AVX2 void SampleRunAvx2(const Picture& pic, const RowMap& m, int64_t j0, int count,
                                    uint32_t* out) {
  const uint32_t* pixels = pic.pixels.data();
  const __m256d steps = _mm256_setr_pd(0, 1, 2, 3);
  const __m128i width = _mm_set1_epi32(pic.width);
  alignas(32) int32_t index[4][8];
  alignas(32) uint32_t taps[4][8];
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    __m128 fx[2], fy[2];
    for (int half = 0; half < 2; ++half) {
      // Offset(m, j) for four pixels: the integer offsets are exact.
      const __m256d t = _mm256_add_pd(
          _mm256_add_pd(_mm256_set1_pd(static_cast<double>(j0 + k + 4 * half - m.origin)), steps),
          _mm256_set1_pd(0.5));
      const Taps4 tx =
          TapsAt(_mm256_add_pd(_mm256_set1_pd(m.uBase), _mm256_mul_pd(_mm256_set1_pd(m.uStep), t)),
                 pic.width);
      const Taps4 ty =
          TapsAt(_mm256_add_pd(_mm256_set1_pd(m.vBase), _mm256_mul_pd(_mm256_set1_pd(m.vStep), t)),
                 pic.height);
      const __m128i row0 = _mm_mullo_epi32(ty.i0, width);
      const __m128i row1 = _mm_mullo_epi32(ty.i1, width);
      _mm_store_si128(reinterpret_cast<__m128i*>(&index[0][4 * half]), _mm_add_epi32(row0, tx.i0));
      _mm_store_si128(reinterpret_cast<__m128i*>(&index[1][4 * half]), _mm_add_epi32(row0, tx.i1));
      _mm_store_si128(reinterpret_cast<__m128i*>(&index[2][4 * half]), _mm_add_epi32(row1, tx.i0));
      _mm_store_si128(reinterpret_cast<__m128i*>(&index[3][4 * half]), _mm_add_epi32(row1, tx.i1));
      fx[half] = tx.weight;
      fy[half] = ty.weight;
    }
    for (int tap = 0; tap < 4; ++tap) {
      for (int i = 0; i < 8; ++i) taps[tap][i] = pixels[index[tap][i]];
    }
    const __m256i p00 = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps[0]));
    const __m256i p10 = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps[1]));
    const __m256i p01 = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps[2]));
    const __m256i p11 = _mm256_load_si256(reinterpret_cast<const __m256i*>(taps[3]));
    const __m256 wx = _mm256_set_m128(fx[1], fx[0]);
    const __m256 wy = _mm256_set_m128(fy[1], fy[0]);
    uint32_t* dst = out + k;
    if constexpr (!Premultiplied) {
      const __m256i v = Pack8(Mix8(Unpack8(p00), Unpack8(p10), Unpack8(p01), Unpack8(p11), wx, wy));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), v);
      continue;
    }
    // As MixWeighted: footprints all clear give 0, all opaque mix as they
    // are, the rest premultiplied.
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i any = _mm256_and_si256(
        _mm256_or_si256(_mm256_or_si256(p00, p10), _mm256_or_si256(p01, p11)), alpha);
    const __m256i all = _mm256_and_si256(
        _mm256_and_si256(_mm256_and_si256(p00, p10), _mm256_and_si256(p01, p11)), alpha);
    const __m256i clear = _mm256_cmpeq_epi32(any, _mm256_setzero_si256());
    const __m256i opaque = _mm256_cmpeq_epi32(all, alpha);
    const auto clearMask = static_cast<uint32_t>(_mm256_movemask_epi8(clear));
    const auto opaqueMask = static_cast<uint32_t>(_mm256_movemask_epi8(opaque));
    if (clearMask == 0xFFFFFFFFu) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_setzero_si256());
      continue;
    }
    const Channels8 c00 = Unpack8(p00), c10 = Unpack8(p10), c01 = Unpack8(p01), c11 = Unpack8(p11);
    __m256i v = _mm256_setzero_si256();
    if (opaqueMask != 0) v = Pack8(Mix8(c00, c10, c01, c11, wx, wy));
    if ((clearMask | opaqueMask) != 0xFFFFFFFFu) {
      Channels8 w =
          Mix8(Premultiply8(c00), Premultiply8(c10), Premultiply8(c01), Premultiply8(c11), wx, wy);
      // As Unpremultiply: colour over alpha, 0 throughout where alpha is 0.
      const __m256 none = _mm256_cmp_ps(w.c[3], _mm256_setzero_ps(), _CMP_EQ_OQ);
      for (int c = 0; c < 3; ++c) w.c[c] = _mm256_andnot_ps(none, _mm256_div_ps(w.c[c], w.c[3]));
      w.c[3] = _mm256_andnot_ps(none, w.c[3]);
      v = _mm256_blendv_epi8(Pack8(w), v, opaque);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_andnot_si256(clear, v));
  }
  SampleRun<Premultiplied>(pic, m, j0 + k, count - k, out + k);
}
#endif

// One draw's settings and scratch row, shared by its rows.
struct MappedDraw {
  const Picture* pic = nullptr;
  SpanBlender blender;
  bool premultiplied = false;
  std::vector<uint32_t>* row = nullptr;
  bool wide = false;  // the AVX2 sampler
};

bool StartDraw(const Picture& pic, bool transparent, MappedDraw* d) {
  if (!FrameIntact()) return false;
  SpanOp op = CurrentSpanOp(pic, transparent);
  d->pic = &pic;
  d->blender = MakeSpanBlender(op);
  d->premultiplied = op.useAlpha && !op.sourceOpaque;
  d->wide = ActiveSimdLevel() >= SimdLevel::Avx2;
  static std::vector<uint32_t> row;
  d->row = &row;
  return d->blender.kernel != nullptr;
}

void DrawRun(const MappedDraw& d, const RowMap& m, int y, int64_t j0, int64_t j1) {
  if (j0 >= j1) return;
  int count = static_cast<int>(j1 - j0);
  if (d.row->size() < static_cast<size_t>(count)) d.row->resize(count);
#if ORVO_AVX2
  if (d.wide) {
    if (d.premultiplied) {
      SampleRunAvx2<true>(*d.pic, m, j0, count, d.row->data());
    } else {
      SampleRunAvx2<false>(*d.pic, m, j0, count, d.row->data());
    }
    BlendSpan(d.blender, &Frame().at(static_cast<int>(j0), y), d.row->data(), count);
    return;
  }
#endif
  if (d.premultiplied) {
    SampleRun<true>(*d.pic, m, j0, count, d.row->data());
  } else {
    SampleRun<false>(*d.pic, m, j0, count, d.row->data());
  }
  BlendSpan(d.blender, &Frame().at(static_cast<int>(j0), y), d.row->data(), count);
}

// Frame positions as doubles clamped to [lo, hi] before they become integers.
int64_t ClampToInt(double v, int64_t lo, int64_t hi) {
  if (!(v > static_cast<double>(lo))) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(v);
}

// sin and cos with quarter turns exact, so that they move pixels unfiltered.
void SinCos(double angle, double* s, double* c) {
  *s = std::sin(angle);
  *c = std::cos(angle);
  constexpr double kTiny = 1e-12;
  if (std::abs(*s) < kTiny) {
    *s = 0;
    *c = *c < 0 ? -1 : 1;
  } else if (std::abs(*c) < kTiny) {
    *c = 0;
    *s = *s < 0 ? -1 : 1;
  }
}

Wide FloorDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

Wide CeilDiv(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

struct Point {
  int64_t x;
  int64_t y;
};

// One triangle, walked clockwise on the screen, with the picture position
// of each corner.
struct Triangle {
  Point p[3];
  double u[3];
  double v[3];
};

// Narrows [*lo, *hi] (inclusive) to the pixels of row y (centre y + 0.5) on
// the inner side of edge a -> b, or on the edge itself when it is a top or
// left edge. Doubled coordinates keep the pixel centres integral.
void ClipToEdge(Point a, Point b, int64_t y, Wide* lo, Wide* hi) {
  Wide dx = b.x - a.x;
  Wide dy = b.y - a.y;
  // Twice the edge function at column j: e = along - dy * n, n = 2j + 1 - 2 a.x.
  Wide along = dx * (2 * static_cast<Wide>(y) + 1 - 2 * static_cast<Wide>(a.y));
  bool topLeft = dy < 0 || (dy == 0 && dx > 0);
  Wide need = topLeft ? 0 : 1;  // e >= need
  Wide twoAx = 2 * static_cast<Wide>(a.x);
  if (dy == 0) {
    if (along < need) *hi = *lo - 1;
  } else if (dy > 0) {
    Wide n = FloorDiv(along - need, dy);
    *hi = std::min(*hi, FloorDiv(n - 1 + twoAx, 2));
  } else {
    Wide n = CeilDiv(need - along, -dy);
    *lo = std::max(*lo, CeilDiv(n - 1 + twoAx, 2));
  }
}

void DrawTriangle(const MappedDraw& d, Triangle t) {
  auto cross = [](Point o, Point a, Point b) {
    return static_cast<Wide>(a.x - o.x) * (b.y - o.y) - static_cast<Wide>(a.y - o.y) * (b.x - o.x);
  };
  Wide area = cross(t.p[0], t.p[1], t.p[2]);
  if (area == 0) return;
  if (area < 0) {
    std::swap(t.p[1], t.p[2]);
    std::swap(t.u[1], t.u[2]);
    std::swap(t.v[1], t.v[2]);
  }
  const SoftImage& frame = Frame();
  int64_t top = std::min({t.p[0].y, t.p[1].y, t.p[2].y});
  int64_t bottom = std::max({t.p[0].y, t.p[1].y, t.p[2].y});
  top = std::clamp<int64_t>(top - 1, 0, frame.height);
  bottom = std::clamp<int64_t>(bottom + 1, 0, frame.height);
  if (top >= bottom) return;

  // u = u0 + ux (X - x0) + uy (Y - y0), from the corners' picture positions.
  double e1x = static_cast<double>(t.p[1].x - t.p[0].x);
  double e1y = static_cast<double>(t.p[1].y - t.p[0].y);
  double e2x = static_cast<double>(t.p[2].x - t.p[0].x);
  double e2y = static_cast<double>(t.p[2].y - t.p[0].y);
  double det = e1x * e2y - e1y * e2x;
  double du1 = t.u[1] - t.u[0], du2 = t.u[2] - t.u[0];
  double dv1 = t.v[1] - t.v[0], dv2 = t.v[2] - t.v[0];
  double ux = (du1 * e2y - du2 * e1y) / det;
  double uy = (du2 * e1x - du1 * e2x) / det;
  double vx = (dv1 * e2y - dv2 * e1y) / det;
  double vy = (dv2 * e1x - dv1 * e2x) / det;

  for (int64_t y = top; y < bottom; ++y) {
    Wide lo = 0;
    Wide hi = frame.width - 1;
    for (int k = 0; k < 3 && lo <= hi; ++k) ClipToEdge(t.p[k], t.p[(k + 1) % 3], y, &lo, &hi);
    if (lo > hi) continue;
    double rowOffset = static_cast<double>(y - t.p[0].y) + 0.5;
    RowMap m{t.u[0] + uy * rowOffset, ux, t.v[0] + vy * rowOffset, vx, t.p[0].x};
    DrawRun(d, m, static_cast<int>(y), static_cast<int64_t>(lo), static_cast<int64_t>(hi) + 1);
  }
}

// The run [*start, *end) of row pixels for which lo <= base + step * t < hi,
// t = j - origin + 0.5, narrowed from the given run. Estimated in doubles,
// then settled by the test itself: along a row the test holds on one run.
void NarrowRun(double base, double step, double lo, double hi, int64_t origin, int64_t* start,
               int64_t* end) {
  auto holds = [&](int64_t j) {
    double p = base + step * (static_cast<double>(j - origin) + 0.5);
    return p >= lo && p < hi;
  };
  if (step == 0) {
    if (!holds(*start)) *end = *start;
    return;
  }
  double t0 = (lo - base) / step;
  double t1 = (hi - base) / step;
  if (t0 > t1) std::swap(t0, t1);
  double shift = static_cast<double>(origin) - 0.5;
  int64_t s = std::max(*start, ClampToInt(std::floor(t0 + shift) - 1, *start, *end));
  int64_t e = std::min(*end, ClampToInt(std::ceil(t1 + shift) + 2, *start, *end));
  if (s < e && holds(s)) {
    while (s > *start && holds(s - 1)) --s;
  } else {
    while (s < e && !holds(s)) ++s;
  }
  if (s < e && holds(e - 1)) {
    while (e < *end && holds(e)) ++e;
  } else {
    while (e > s && !holds(e - 1)) --e;
  }
  *start = s;
  *end = e;
}

}  // namespace

bool DrawImageRotated(int cx, int cy, double scale, double angle, int handle, bool transparent) {
  const Picture* pic = FindPicture(handle);
  if (!pic) return false;
  if (!std::isfinite(scale) || !std::isfinite(angle) || std::abs(scale) < 0x1p-20) return true;
  MappedDraw d;
  if (!StartDraw(*pic, transparent, &d)) return true;
  const SoftImage& frame = Frame();
  double s, c;
  SinCos(angle, &s, &c);
  const double hw = pic->width / 2;
  const double hh = pic->height / 2;
  // The frame's bounding box of the turned picture, a pixel wider each way.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int k = 0; k < 4; ++k) {
    double du = (k & 1 ? pic->width : 0) - hw;
    double dv = (k & 2 ? pic->height : 0) - hh;
    double x = scale * (c * du - s * dv);
    double y = scale * (s * du + c * dv);
    minX = k ? std::min(minX, x) : x;
    maxX = k ? std::max(maxX, x) : x;
    minY = k ? std::min(minY, y) : y;
    maxY = k ? std::max(maxY, y) : y;
  }
  int64_t left = ClampToInt(std::floor(cx + minX) - 1, 0, frame.width);
  int64_t right = ClampToInt(std::ceil(cx + maxX) + 1, 0, frame.width);
  int64_t top = ClampToInt(std::floor(cy + minY) - 1, 0, frame.height);
  int64_t bottom = ClampToInt(std::ceil(cy + maxY) + 1, 0, frame.height);
  // Inverse map: u - hw = (c dX + s dY) / scale, v - hh = (-s dX + c dY) / scale.
  const double ux = c / scale, uy = s / scale;
  const double vx = -s / scale, vy = c / scale;
  for (int64_t y = top; y < bottom; ++y) {
    double dy = static_cast<double>(y - cy) + 0.5;
    RowMap m{hw + uy * dy, ux, hh + vy * dy, vx, cx};
    int64_t start = left;
    int64_t end = right;
    NarrowRun(m.uBase, m.uStep, 0, pic->width, m.origin, &start, &end);
    if (start < end) NarrowRun(m.vBase, m.vStep, 0, pic->height, m.origin, &start, &end);
    DrawRun(d, m, static_cast<int>(y), start, end);
  }
  return true;
}

bool DrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int handle,
                   bool transparent) {
  const Picture* pic = FindPicture(handle);
  if (!pic) return false;
  MappedDraw d;
  if (!StartDraw(*pic, transparent, &d)) return true;
  const double w = pic->width;
  const double h = pic->height;
  const Point tl{x1, y1}, tr{x2, y2}, br{x3, y3}, bl{x4, y4};
  DrawTriangle(d, {{tl, tr, bl}, {0, w, 0}, {0, 0, h}});
  DrawTriangle(d, {{tr, br, bl}, {w, w, 0}, {0, h, h}});
  return true;
}

}  // namespace orvo::platform
