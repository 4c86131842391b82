#pragma once
// One pixel as four single-precision channels B, G, R, A (0..255), for
// filtering. The SIMD and portable forms do the same IEEE operations in the
// same order, so they give the same bytes.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvo::platform {

#if defined(__SSE2__)

struct Pixel4 {
  __m128 v;
};

inline Pixel4 Splat(float f) { return {_mm_set1_ps(f)}; }
inline Pixel4 operator*(Pixel4 a, Pixel4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Pixel4 operator+(Pixel4 a, Pixel4 b) { return {_mm_add_ps(a.v, b.v)}; }

inline Pixel4 Unpack(uint32_t p) {
  __m128i zero = _mm_setzero_si128();
  __m128i x = _mm_cvtsi32_si128(static_cast<int>(p));
  x = _mm_unpacklo_epi16(_mm_unpacklo_epi8(x, zero), zero);
  return {_mm_cvtepi32_ps(x)};
}

inline __m128 AlphaLaneMask() { return _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1)); }

// Colour channels times alpha; alpha kept.
inline Pixel4 Premultiply(Pixel4 p) {
  __m128 alpha = _mm_shuffle_ps(p.v, p.v, _MM_SHUFFLE(3, 3, 3, 3));
  __m128 mask = AlphaLaneMask();
  return {_mm_or_ps(_mm_and_ps(mask, p.v), _mm_andnot_ps(mask, _mm_mul_ps(p.v, alpha)))};
}

// Colour channels divided by alpha (0 where alpha is 0); alpha kept.
inline Pixel4 Unpremultiply(Pixel4 p) {
  __m128 alpha = _mm_shuffle_ps(p.v, p.v, _MM_SHUFFLE(3, 3, 3, 3));
  if (_mm_cvtss_f32(alpha) == 0.0f) return {_mm_setzero_ps()};
  __m128 mask = AlphaLaneMask();
  return {_mm_or_ps(_mm_and_ps(mask, p.v), _mm_andnot_ps(mask, _mm_div_ps(p.v, alpha)))};
}

// Rounded to nearest (every channel is >= 0) and saturated to a byte.
inline uint32_t Pack(Pixel4 p) {
  __m128i x = _mm_cvttps_epi32(_mm_add_ps(p.v, _mm_set1_ps(0.5f)));
  x = _mm_packs_epi32(x, x);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(x, x)));
}

// Two pixels packed as above, stored to out[0] and out[1].
inline void Pack2(Pixel4 a, Pixel4 b, uint32_t* out) {
  const __m128 half = _mm_set1_ps(0.5f);
  __m128i x = _mm_packs_epi32(_mm_cvttps_epi32(_mm_add_ps(a.v, half)),
                              _mm_cvttps_epi32(_mm_add_ps(b.v, half)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(x, x));
}

#else

struct Pixel4 {
  float c[4];
};

inline Pixel4 Splat(float f) { return {{f, f, f, f}}; }
inline Pixel4 operator*(Pixel4 a, Pixel4 b) {
  return {{a.c[0] * b.c[0], a.c[1] * b.c[1], a.c[2] * b.c[2], a.c[3] * b.c[3]}};
}
inline Pixel4 operator+(Pixel4 a, Pixel4 b) {
  return {{a.c[0] + b.c[0], a.c[1] + b.c[1], a.c[2] + b.c[2], a.c[3] + b.c[3]}};
}

inline Pixel4 Unpack(uint32_t p) {
  return {{float(p & 0xFF), float(p >> 8 & 0xFF), float(p >> 16 & 0xFF), float(p >> 24)}};
}

inline Pixel4 Premultiply(Pixel4 p) {
  return {{p.c[0] * p.c[3], p.c[1] * p.c[3], p.c[2] * p.c[3], p.c[3]}};
}

inline Pixel4 Unpremultiply(Pixel4 p) {
  if (p.c[3] == 0.0f) return Splat(0.0f);
  return {{p.c[0] / p.c[3], p.c[1] / p.c[3], p.c[2] / p.c[3], p.c[3]}};
}

inline uint32_t Pack(Pixel4 p) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    int v = static_cast<int>(p.c[i] + 0.5f);
    out |= static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v) << (8 * i);
  }
  return out;
}

inline void Pack2(Pixel4 a, Pixel4 b, uint32_t* out) {
  out[0] = Pack(a);
  out[1] = Pack(b);
}

#endif

}  // namespace orvo::platform
