#include "platform/render/glyph_blend.h"

#include <algorithm>
#include <cstring>

#include "platform/render/compositor.h"
#include "platform/render/simd.h"

namespace orvo::platform {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// One pixel; the reference for the vector loops.
inline void BlendGlyphPixel(const GlyphBlender& g, uint32_t* d, uint32_t body, uint32_t edge) {
  if (edge == 0) return;
  const uint32_t a = Div255(edge * g.parameter), keep = 255 - a;
  uint32_t out = kOpaque;
  for (int c = 0; c < 3; ++c) {
    const uint32_t s = Div255(body * g.bright[c]);
    const uint32_t dc = *d >> (8 * c) & 0xFF;
    out |= Div255(s * a + dc * keep) << (8 * c);
  }
  *d = out;
}

inline void PixelsFrom(const GlyphBlender& g, uint32_t* dst, const uint8_t* body,
                       const uint8_t* edge, int from, int count) {
  for (int i = from; i < count; ++i) BlendGlyphPixel(g, dst + i, body[i], edge[i]);
}

void GlyphPortable(const GlyphBlender& g, const GlyphRows& r) {
  for (int y = 0; y < r.rows; ++y)
    PixelsFrom(g, r.dst + static_cast<ptrdiff_t>(y) * r.dstStride,
               r.body + static_cast<ptrdiff_t>(y) * r.srcStride,
               r.edge + static_cast<ptrdiff_t>(y) * r.srcStride, 0, r.width);
}

// Eight edge bytes all 0: nothing of the glyph there.
inline bool ClearEight(const uint8_t* edge) {
  uint64_t v;
  std::memcpy(&v, edge, sizeof v);
  return v == 0;
}

#if ORVO_SSE2
// Div255 per 16-bit lane (as in the compositor: exact for every sum here,
// which never passes 255 * 255).
inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// One colour channel of eight frame pixels (two groups of four) in 16-bit lanes.
inline __m128i Channel8(__m128i d0, __m128i d1, int shift) {
  const __m128i low = _mm_set1_epi32(0xFF);
  return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(d0, shift), low),
                         _mm_and_si128(_mm_srli_epi32(d1, shift), low));
}

// Eight pixels at a time, worked channel by channel: the body, alpha and each
// frame channel side by side in 16-bit lanes, then woven back into pixels.
// `Full` (opacity 255) takes the edge as the alpha and `White` (colour
// 0xFFFFFF) the body as every channel's colour, which is what the products
// give there. The constants are made once for all rows of a glyph.
template <bool Full, bool White>
struct Sse2Glyph {
  __m128i zero = _mm_setzero_si128();
  __m128i v255 = _mm_set1_epi16(255);
  __m128i param, alphaByte = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  __m128i bright[3];

  explicit Sse2Glyph(const GlyphBlender& g)
      : param(_mm_set1_epi16(static_cast<int16_t>(g.parameter))),
        bright{_mm_set1_epi16(static_cast<int16_t>(g.bright[0])),
               _mm_set1_epi16(static_cast<int16_t>(g.bright[1])),
               _mm_set1_epi16(static_cast<int16_t>(g.bright[2]))} {}

  void Eight(uint32_t* dst, const uint8_t* body, const uint8_t* edge) const {
    const __m128i e =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(edge)), zero);
    const __m128i b =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(body)), zero);
    const __m128i a = Full ? e : Div255x8(_mm_mullo_epi16(e, param));
    const __m128i keep = _mm_sub_epi16(v255, a);
    auto* out = reinterpret_cast<__m128i*>(dst);
    const __m128i d0 = _mm_loadu_si128(out), d1 = _mm_loadu_si128(out + 1);
    const __m128i whiteInk = White ? _mm_mullo_epi16(b, a) : zero;
    __m128i mixed[3];
    for (int c = 0; c < 3; ++c) {
      const __m128i ink =
          White ? whiteInk : _mm_mullo_epi16(Div255x8(_mm_mullo_epi16(b, bright[c])), a);
      const __m128i d = Channel8(d0, d1, 8 * c);
      mixed[c] = Div255x8(_mm_add_epi16(ink, _mm_mullo_epi16(d, keep)));
    }
    const __m128i blueGreen = _mm_or_si128(mixed[0], _mm_slli_epi16(mixed[1], 8));
    const __m128i redAlpha = _mm_or_si128(mixed[2], alphaByte);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(blueGreen, redAlpha));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(blueGreen, redAlpha));
  }

  // The row from pixel `from` on: groups of eight, then one by one.
  void Row(const GlyphBlender& g, uint32_t* dst, const uint8_t* body, const uint8_t* edge, int from,
           int count) const {
    int i = from;
    for (; i + 8 <= count; i += 8)
      if (!ClearEight(edge + i)) Eight(dst + i, body + i, edge + i);
    PixelsFrom(g, dst, body, edge, i, count);
  }
};

template <bool Full, bool White>
void GlyphSse2(const GlyphBlender& g, const GlyphRows& r) {
  const Sse2Glyph<Full, White> k(g);
  for (int y = 0; y < r.rows; ++y)
    k.Row(g, r.dst + static_cast<ptrdiff_t>(y) * r.dstStride,
          r.body + static_cast<ptrdiff_t>(y) * r.srcStride,
          r.edge + static_cast<ptrdiff_t>(y) * r.srcStride, 0, r.width);
}

GlyphKernel PickSse2(bool full, bool white) {
  if (full) return white ? GlyphSse2<true, true> : GlyphSse2<true, false>;
  return white ? GlyphSse2<false, true> : GlyphSse2<false, false>;
}
#endif

#if ORVO_AVX2
ORVO_TARGET_AVX2 inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Sixteen bytes widened to 16-bit lanes in the order the frame's channels
// come out of the in-lane pack below: pixels 0-3, 8-11 | 4-7, 12-15.
ORVO_TARGET_AVX2 inline __m256i Widen16(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm256_cvtepu8_epi16(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0)));
}

ORVO_TARGET_AVX2 inline __m256i Channel16(__m256i d0, __m256i d1, int shift) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  return _mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(d0, shift), low),
                            _mm256_and_si256(_mm256_srli_epi32(d1, shift), low));
}

// The SSE2 loop sixteen pixels at a time; what is left of a row goes to the
// SSE2 loop.
template <bool Full, bool White>
ORVO_TARGET_AVX2 void GlyphAvx2(const GlyphBlender& g, const GlyphRows& r) {
  const __m256i v255 = _mm256_set1_epi16(255);
  const __m256i param = _mm256_set1_epi16(static_cast<int16_t>(g.parameter));
  const __m256i alphaByte = _mm256_set1_epi16(static_cast<int16_t>(0xFF00));
  const __m256i bright[3] = {_mm256_set1_epi16(static_cast<int16_t>(g.bright[0])),
                             _mm256_set1_epi16(static_cast<int16_t>(g.bright[1])),
                             _mm256_set1_epi16(static_cast<int16_t>(g.bright[2]))};
  const Sse2Glyph<Full, White> rest(g);
  for (int y = 0; y < r.rows; ++y) {
    uint32_t* dst = r.dst + static_cast<ptrdiff_t>(y) * r.dstStride;
    const uint8_t* body = r.body + static_cast<ptrdiff_t>(y) * r.srcStride;
    const uint8_t* edge = r.edge + static_cast<ptrdiff_t>(y) * r.srcStride;
    int i = 0;
    for (; i + 16 <= r.width; i += 16) {
      const __m128i e8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(edge + i));
      if (_mm_testz_si128(e8, e8)) continue;
      const __m256i e = Widen16(edge + i);
      const __m256i b = Widen16(body + i);
      const __m256i a = Full ? e : Div255x16(_mm256_mullo_epi16(e, param));
      const __m256i keep = _mm256_sub_epi16(v255, a);
      auto* out = reinterpret_cast<__m256i*>(dst + i);
      const __m256i d0 = _mm256_loadu_si256(out), d1 = _mm256_loadu_si256(out + 1);
      const __m256i whiteInk = White ? _mm256_mullo_epi16(b, a) : v255;
      __m256i mixed[3];
      for (int c = 0; c < 3; ++c) {
        const __m256i ink =
            White ? whiteInk : _mm256_mullo_epi16(Div255x16(_mm256_mullo_epi16(b, bright[c])), a);
        const __m256i d = Channel16(d0, d1, 8 * c);
        mixed[c] = Div255x16(_mm256_add_epi16(ink, _mm256_mullo_epi16(d, keep)));
      }
      const __m256i blueGreen = _mm256_or_si256(mixed[0], _mm256_slli_epi16(mixed[1], 8));
      const __m256i redAlpha = _mm256_or_si256(mixed[2], alphaByte);
      // In-lane unpacks put pixels 0-3 | 4-7 in the low half, 8-11 | 12-15 in the high.
      _mm256_storeu_si256(out, _mm256_unpacklo_epi16(blueGreen, redAlpha));
      _mm256_storeu_si256(out + 1, _mm256_unpackhi_epi16(blueGreen, redAlpha));
    }
    rest.Row(g, dst, body, edge, i, r.width);
  }
}

GlyphKernel PickAvx2(bool full, bool white) {
  if (full) return white ? GlyphAvx2<true, true> : GlyphAvx2<true, false>;
  return white ? GlyphAvx2<false, true> : GlyphAvx2<false, false>;
}
#endif

uint16_t Byte(int v) { return static_cast<uint16_t>(std::clamp(v, 0, 255)); }

}  // namespace

GlyphBlender MakeGlyphBlender(uint32_t colour, int opacity) {
  return MakeGlyphBlenderFor(colour, opacity, ActiveSimdLevel());
}

GlyphBlender MakeGlyphBlenderFor(uint32_t colour, int opacity, int level) {
  GlyphBlender g;
  g.parameter = Byte(opacity);
  g.bright[0] = static_cast<uint16_t>(colour & 0xFF);
  g.bright[1] = static_cast<uint16_t>(colour >> 8 & 0xFF);
  g.bright[2] = static_cast<uint16_t>(colour >> 16 & 0xFF);
  if (g.parameter == 0) return g;
  g.kernel = GlyphPortable;
  [[maybe_unused]] const bool full = g.parameter == 255;
  [[maybe_unused]] const bool white = (colour & 0xFFFFFFu) == 0xFFFFFFu;
#if ORVO_SSE2
  if (level >= SimdLevel::Sse2) g.kernel = PickSse2(full, white);
#endif
#if ORVO_AVX2
  if (level >= SimdLevel::Avx2 && CpuHasAvx2()) g.kernel = PickAvx2(full, white);
#endif
  return g;
}

}  // namespace orvo::platform
