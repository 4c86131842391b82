/*
 * Turns the settings of a draw into a row loop for 32-bit pixels, and holds those loops in scalar,
 * SSE2 and AVX2 form. MakeSpanBlenderFor clamps the settings, reduces the draw to the cheapest
 * equivalent and stores one template instance as the kernel, so mode, brightness and alpha source
 * are settled once per draw and not per pixel. The kernel later reads the parameter and brightness
 * back from the SpanBlender it is handed. MakeSpanBlender takes its level from the processor check
 * and simdLimit at that moment, so LimitSimdLevel has to come first and leaves blenders already
 * made unchanged.
 */
#include "platform/render/compositor.h"

#include <algorithm>

#include "platform/render/draw.h"
#include "platform/render/pixel_rows.h"

#include "platform/render/simd.h"

namespace orvo::platform {
namespace {

// Where a pixel's blend alpha comes from.
namespace AlphaFrom {
// A plain enum, so that the values serve as int template arguments; the namespace around it keeps
// the short names apart.
enum : int {
  Parameter = 0,    // an opaque draw: a = parameter for every pixel
  Pixel = 1,        // parameter 255: a = source alpha
  PixelScaled = 2,  // a = Div255(source alpha * parameter)
};
}

constexpr uint32_t kOpaque = 0xFF000000u;

// Channels count from the low byte: 0 is blue, 1 green, 2 red, the order of b.bright. With
// brightness 128 a value of 200 gives Div255(25600) = 100.
template <bool Bright>
inline uint32_t Channel(const SpanBlender& b, uint32_t s, int c) {
  uint32_t v = (s >> (8 * c)) & 0xFF;
  if constexpr (Bright) v = Div255(v * b.bright[c]);
  return v;
}

// The source alpha is dropped in both cases: the pixel written is opaque.
template <bool Bright>
inline uint32_t BrightPixel(const SpanBlender& b, uint32_t s) {
  if constexpr (!Bright) return s | kOpaque;
  return kOpaque | Channel<true>(b, s, 0) | Channel<true>(b, s, 1) << 8 |
         Channel<true>(b, s, 2) << 16;
}

// Example for PixelScaled: source alpha 128 at parameter 128 gives Div255(16384) = 64. Pixel
// leaves out the multiplication because Div255(a * 255) is a again.
template <int Kind>
inline uint32_t BlendAlpha(const SpanBlender& b, uint32_t s) {
  if constexpr (Kind == AlphaFrom::Parameter) return b.parameter;
  if constexpr (Kind == AlphaFrom::Pixel) return s >> 24;
  return Div255((s >> 24) * b.parameter);
}

// One pixel of Alpha, Add or Sub; the reference for the SIMD loops below.
template <int Mode, bool Bright, int Kind>
inline uint32_t BlendPixel(const SpanBlender& b, uint32_t d, uint32_t s) {
  uint32_t a = BlendAlpha<Kind>(b, s);
  uint32_t out = kOpaque;
  // Only the three colours are blended; the alpha byte of the result stays at the 255 that `out`
  // starts with.
  for (int c = 0; c < 3; ++c) {
    uint32_t sc = Channel<Bright>(b, s, c);
    uint32_t dc = (d >> (8 * c)) & 0xFF;
    uint32_t r;
    if constexpr (Mode == BlendMode::Alpha) {
      // The two weights add up to 255, so the sum is at most 255 * 255 = 65025. Example: source
      // 200 over frame 100 at a = 64 gives Div255(12800 + 19100) = 125.
      r = Div255(sc * a + dc * (255 - a));
    } else if constexpr (Mode == BlendMode::Add) {
      r = std::min(255u, dc + Div255(sc * a));
    } else {
      uint32_t k = Div255(sc * a);
      // The values are unsigned, so a plain dc - k would wrap to a huge number where k is larger;
      // such channels stop at 0.
      r = dc > k ? dc - k : 0;
    }
    out |= r << (8 * c);
  }
  return out;
}

// Moves pixels as they are, alpha byte included, and so is chosen only for sources marked opaque.
// The unused blender parameter keeps the signature that kernels share.
void CopyKernel(const SpanBlender&, uint32_t* dst, const uint32_t* src, int count) {
  CopyPixels(dst, src, static_cast<size_t>(count));
}

#if ORVO_SSE2
// Div255 per 16-bit lane: for t = x + 128 <= 65535, (t + (t >> 8)) >> 8
// equals the high half of t * 257 (checked for every x the loops produce).
inline __m128i Div255x8(__m128i x) {
  // The largest product, 65025, plus 128 is 65153 and still fits an unsigned 16-bit lane; factors
  // above 255 would break this, hence the clamping in MakeSpanBlenderFor.
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Unaligned access, since a span may start at any pixel of a row and not just on a 16-byte
// boundary.
inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Eight 16-bit lanes B, G, R, A, B, G, R, A of brightness multipliers.
inline __m128i BrightLanes(const SpanBlender& b) {
  // The alpha lane is multiplied by 255, which Div255x8 turns back into the same alpha.
  return _mm_setr_epi16(b.bright[0], b.bright[1], b.bright[2], 255, b.bright[0], b.bright[1],
                        b.bright[2], 255);
}

// Mask of the pixels (32-bit lanes) whose alpha byte is 0.
inline __m128i AlphaZero(__m128i s) {
  return _mm_cmpeq_epi32(_mm_and_si128(s, _mm_set1_epi32(static_cast<int>(kOpaque))),
                         _mm_setzero_si128());
}
#endif

// Source colour with the alpha made 255, optionally scaled by brightness;
// `Keyed` leaves the frame alone where the source alpha is 0.
template <bool Bright, bool Keyed, bool Simd>
void NoneKernel(const SpanBlender& b, uint32_t* dst, const uint32_t* src, int count) {
  // Shared by both loops: the SIMD loop stops at the last whole group and the scalar loop goes on
  // from there. For 10 pixels that is two groups of four and two single pixels; without SIMD the
  // scalar loop does them all.
  int i = 0;
#if ORVO_SSE2
  if constexpr (Simd) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    const __m128i bright = BrightLanes(b);
    for (; i + 4 <= count; i += 4) {
      __m128i s = Load(src + i);
      __m128i skip;
      if constexpr (Keyed) {
        skip = AlphaZero(s);
        // The mask has one bit per byte, so 0xFFFF means that all four pixels are clear and the
        // frame needs neither reading nor writing.
        if (_mm_movemask_epi8(skip) == 0xFFFF) continue;
      }
      if constexpr (Bright) {
        __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), bright));
        __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), bright));
        s = _mm_packus_epi16(lo, hi);
      }
      // Done before the merge below, so that frame pixels kept by the key retain their own alpha
      // byte.
      s = _mm_or_si128(s, opaque);
      if constexpr (Keyed) {
        // SSE2 has no blend instruction: the mask takes the frame where the source is clear, its
        // inverse takes the source elsewhere.
        s = _mm_or_si128(_mm_and_si128(skip, Load(dst + i)), _mm_andnot_si128(skip, s));
      }
      Store(dst + i, s);
    }
  }
#endif
  for (; i < count; ++i) {
    uint32_t s = src[i];
    if (Keyed && (s >> 24) == 0) continue;
    dst[i] = BrightPixel<Bright>(b, s);
  }
}

// Blends a span in Alpha, Add or Sub mode. The template arguments remove the branches for settings
// that hold for the whole span; what is left to test per group is the source alpha.
template <int Mode, bool Bright, int Kind, bool Simd>
void BlendKernel(const SpanBlender& b, uint32_t* dst, const uint32_t* src, int count) {
  int i = 0;
#if ORVO_SSE2
  if constexpr (Simd) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    const __m128i v255 = _mm_set1_epi16(255);
    const __m128i param = _mm_set1_epi16(static_cast<int16_t>(b.parameter));
    const __m128i bright = BrightLanes(b);
    for (; i + 4 <= count; i += 4) {
      __m128i s = Load(src + i);
      if constexpr (Kind != AlphaFrom::Parameter) {
        // A group that is only partly clear is blended as a whole: with a = 0 its clear pixels
        // keep their colours, but are stored with alpha 255.
        if (_mm_movemask_epi8(AlphaZero(s)) == 0xFFFF) continue;
        // At full alpha the result is the source pixel itself, already opaque. This holds for this
        // combination only: Add and Sub need the frame, a scaled alpha is below 255, and
        // brightness changes the colours.
        if constexpr (Mode == BlendMode::Alpha && Kind == AlphaFrom::Pixel && !Bright) {
          __m128i full = _mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque);
          if (_mm_movemask_epi8(full) == 0xFFFF) {
            Store(dst + i, s);
            continue;
          }
        }
      }
      // Bytes are widened to 16 bits to hold the products; each register then carries two pixels.
      __m128i sl = _mm_unpacklo_epi8(s, zero);
      __m128i sh = _mm_unpackhi_epi8(s, zero);
      __m128i al = param;
      __m128i ah = param;
      if constexpr (Kind != AlphaFrom::Parameter) {
        // Selector 0xFF repeats lane 3, the alpha, over the four lanes of its pixel, so that each
        // colour is multiplied by its own pixel's alpha.
        al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xFF), 0xFF);
        ah = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xFF), 0xFF);
        if constexpr (Kind == AlphaFrom::PixelScaled) {
          al = Div255x8(_mm_mullo_epi16(al, param));
          ah = Div255x8(_mm_mullo_epi16(ah, param));
        }
      }
      if constexpr (Bright) {
        sl = Div255x8(_mm_mullo_epi16(sl, bright));
        sh = Div255x8(_mm_mullo_epi16(sh, bright));
      }
      __m128i d = Load(dst + i);
      __m128i out;
      if constexpr (Mode == BlendMode::Alpha) {
        __m128i dl = _mm_unpacklo_epi8(d, zero);
        __m128i dh = _mm_unpackhi_epi8(d, zero);
        // As in BlendPixel the weights add up to 255, so the 16-bit sum cannot overflow.
        __m128i ol =
            _mm_add_epi16(_mm_mullo_epi16(sl, al), _mm_mullo_epi16(dl, _mm_sub_epi16(v255, al)));
        __m128i oh =
            _mm_add_epi16(_mm_mullo_epi16(sh, ah), _mm_mullo_epi16(dh, _mm_sub_epi16(v255, ah)));
        out = _mm_packus_epi16(Div255x8(ol), Div255x8(oh));
      } else {
        __m128i k =
            _mm_packus_epi16(Div255x8(_mm_mullo_epi16(sl, al)), Div255x8(_mm_mullo_epi16(sh, ah)));
        // The saturating byte operations give the limits of the scalar code: Add stops at 255, Sub
        // at 0.
        out = Mode == BlendMode::Add ? _mm_adds_epu8(d, k) : _mm_subs_epu8(d, k);
      }
      // The alpha byte went through the same arithmetic as the colours and means nothing here, so
      // it is overwritten with 255.
      Store(dst + i, _mm_or_si128(out, opaque));
    }
  }
#endif
  // The tail of a SIMD span, or the whole span in the portable build of the kernel.
  for (; i < count; ++i) {
    uint32_t s = src[i];
    if (Kind != AlphaFrom::Parameter && (s >> 24) == 0) continue;
    dst[i] = BlendPixel<Mode, Bright, Kind>(b, dst[i], s);
  }
}

// Turns run-time flags into a template instance. `keyed` selects the loops that leave the frame
// alone under clear source pixels.
template <bool Simd>
SpanKernel PickNone(bool bright, bool keyed) {
  if (bright) return keyed ? NoneKernel<true, true, Simd> : NoneKernel<true, false, Simd>;
  return keyed ? NoneKernel<false, true, Simd> : NoneKernel<false, false, Simd>;
}

template <int Mode, bool Simd>
SpanKernel PickBlend(bool bright, int kind) {
  switch (kind) {
    case AlphaFrom::Parameter:
      return bright ? BlendKernel<Mode, true, AlphaFrom::Parameter, Simd>
                    : BlendKernel<Mode, false, AlphaFrom::Parameter, Simd>;
    case AlphaFrom::Pixel:
      return bright ? BlendKernel<Mode, true, AlphaFrom::Pixel, Simd>
                    : BlendKernel<Mode, false, AlphaFrom::Pixel, Simd>;
    default:
      return bright ? BlendKernel<Mode, true, AlphaFrom::PixelScaled, Simd>
                    : BlendKernel<Mode, false, AlphaFrom::PixelScaled, Simd>;
  }
}

// Has no case for None: MakeSpanBlenderFor returns before it gets here with that mode.
template <bool Simd>
SpanKernel Pick(int mode, bool bright, int kind) {
  switch (mode) {
    case BlendMode::Add:
      return PickBlend<BlendMode::Add, Simd>(bright, kind);
    case BlendMode::Sub:
      return PickBlend<BlendMode::Sub, Simd>(bright, kind);
    default:
      return PickBlend<BlendMode::Alpha, Simd>(bright, kind);
  }
}

#if ORVO_AVX2
// The SSE2 blend eight pixels at a time, built for processors that have
// AVX2 and chosen at run time. Every operation works within 128-bit halves,
// so each half does exactly what the SSE2 loop does with four pixels; a
// group with a half of fully transparent pixels, which the SSE2 loop would
// leave alone, goes to it, and so does the tail.
ORVO_TARGET_AVX2 inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

template <int Mode, bool Bright, int Kind>
ORVO_TARGET_AVX2 void BlendKernelAvx2(const SpanBlender& b, uint32_t* dst, const uint32_t* src,
                                      int count) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
  const __m256i v255 = _mm256_set1_epi16(255);
  const __m256i param = _mm256_set1_epi16(static_cast<int16_t>(b.parameter));
  const __m256i bright = _mm256_setr_epi16(
      b.bright[0], b.bright[1], b.bright[2], 255, b.bright[0], b.bright[1], b.bright[2], 255,
      b.bright[0], b.bright[1], b.bright[2], 255, b.bright[0], b.bright[1], b.bright[2], 255);
  int i = 0;
  // With 13 pixels this loop does eight, and the SSE2 kernel at the end does four more and a
  // single one.
  for (; i + 8 <= count; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    // Halves of four clear pixels keep the frame's bytes (alpha included), as
    // the SSE2 loop leaves such groups alone.
    bool halfClear = false;
    __m256i keep = zero;
    if constexpr (Kind != AlphaFrom::Parameter) {
      auto clear = static_cast<uint32_t>(
          _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(s, opaque), zero)));
      if (clear == 0xFFFFFFFFu) continue;
      // The low 16 mask bits belong to pixels 0-3, the high 16 to pixels 4-7, the same groups of
      // four that the SSE2 loop would form.
      const bool lowClear = (clear & 0xFFFF) == 0xFFFF;
      const bool highClear = (clear >> 16) == 0xFFFF;
      halfClear = lowClear || highClear;
      if (halfClear) {
        const __m128i ones = _mm_set1_epi32(-1);
        const __m128i none = _mm_setzero_si128();
        // The intrinsic takes the high half first.
        keep = _mm256_set_m128i(highClear ? ones : none, lowClear ? ones : none);
      }
      if constexpr (Mode == BlendMode::Alpha && Kind == AlphaFrom::Pixel && !Bright) {
        __m256i full = _mm256_cmpeq_epi32(_mm256_and_si256(s, opaque), opaque);
        if (static_cast<uint32_t>(_mm256_movemask_epi8(full)) == 0xFFFFFFFFu) {
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
          continue;
        }
      }
    }
    // Unpacking works within each half: sl holds pixels 0, 1, 4, 5 and sh holds 2, 3, 6, 7. The
    // pack further down works the same way and restores the order.
    __m256i sl = _mm256_unpacklo_epi8(s, zero);
    __m256i sh = _mm256_unpackhi_epi8(s, zero);
    __m256i al = param;
    __m256i ah = param;
    if constexpr (Kind != AlphaFrom::Parameter) {
      al = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sl, 0xFF), 0xFF);
      ah = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sh, 0xFF), 0xFF);
      if constexpr (Kind == AlphaFrom::PixelScaled) {
        al = Div255x16(_mm256_mullo_epi16(al, param));
        ah = Div255x16(_mm256_mullo_epi16(ah, param));
      }
    }
    if constexpr (Bright) {
      sl = Div255x16(_mm256_mullo_epi16(sl, bright));
      sh = Div255x16(_mm256_mullo_epi16(sh, bright));
    }
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    __m256i out;
    if constexpr (Mode == BlendMode::Alpha) {
      __m256i dl = _mm256_unpacklo_epi8(d, zero);
      __m256i dh = _mm256_unpackhi_epi8(d, zero);
      __m256i ol = _mm256_add_epi16(_mm256_mullo_epi16(sl, al),
                                    _mm256_mullo_epi16(dl, _mm256_sub_epi16(v255, al)));
      __m256i oh = _mm256_add_epi16(_mm256_mullo_epi16(sh, ah),
                                    _mm256_mullo_epi16(dh, _mm256_sub_epi16(v255, ah)));
      out = _mm256_packus_epi16(Div255x16(ol), Div255x16(oh));
    } else {
      __m256i k = _mm256_packus_epi16(Div255x16(_mm256_mullo_epi16(sl, al)),
                                      Div255x16(_mm256_mullo_epi16(sh, ah)));
      out = Mode == BlendMode::Add ? _mm256_adds_epu8(d, k) : _mm256_subs_epu8(d, k);
    }
    out = _mm256_or_si256(out, opaque);
    // Comes after the alpha is set, so that a clear half gets back the frame's own alpha bytes.
    // With source alphas 0,0,0,0,9,0,0,0 pixels 0-3 stay untouched, while 5-7 keep their colours
    // and become opaque.
    if (halfClear) out = _mm256_blendv_epi8(out, d, keep);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
  }
  // Fewer than eight pixels are left here.
  BlendKernel<Mode, Bright, Kind, true>(b, dst + i, src + i, count - i);
}

// The None loop eight pixels at a time, on the same terms.
template <bool Bright, bool Keyed>
ORVO_TARGET_AVX2 void NoneKernelAvx2(const SpanBlender& b, uint32_t* dst, const uint32_t* src,
                                     int count) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
  const __m256i bright = _mm256_setr_epi16(
      b.bright[0], b.bright[1], b.bright[2], 255, b.bright[0], b.bright[1], b.bright[2], 255,
      b.bright[0], b.bright[1], b.bright[2], 255, b.bright[0], b.bright[1], b.bright[2], 255);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i skip;
    if constexpr (Keyed) {
      skip = _mm256_cmpeq_epi32(_mm256_and_si256(s, opaque), zero);
      if (static_cast<uint32_t>(_mm256_movemask_epi8(skip)) == 0xFFFFFFFFu) continue;
    }
    if constexpr (Bright) {
      __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), bright));
      __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), bright));
      s = _mm256_packus_epi16(lo, hi);
    }
    s = _mm256_or_si256(s, opaque);
    if constexpr (Keyed) {
      __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
      // The key is applied per pixel and keeps the frame's alpha, so half-clear groups need no
      // separate handling as they do in BlendKernelAvx2.
      s = _mm256_blendv_epi8(s, d, skip);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
  }
  NoneKernel<Bright, Keyed, true>(b, dst + i, src + i, count - i);
}

// Picking a kernel runs no AVX2 code, but calling it does, so callers check CpuHasAvx2 first.
SpanKernel PickNoneAvx2(bool bright, bool keyed) {
  if (bright) return keyed ? NoneKernelAvx2<true, true> : NoneKernelAvx2<true, false>;
  return keyed ? NoneKernelAvx2<false, true> : NoneKernelAvx2<false, false>;
}

template <int Mode>
SpanKernel PickBlendAvx2(bool bright, int kind) {
  switch (kind) {
    case AlphaFrom::Parameter:
      return bright ? BlendKernelAvx2<Mode, true, AlphaFrom::Parameter>
                    : BlendKernelAvx2<Mode, false, AlphaFrom::Parameter>;
    case AlphaFrom::Pixel:
      return bright ? BlendKernelAvx2<Mode, true, AlphaFrom::Pixel>
                    : BlendKernelAvx2<Mode, false, AlphaFrom::Pixel>;
    default:
      return bright ? BlendKernelAvx2<Mode, true, AlphaFrom::PixelScaled>
                    : BlendKernelAvx2<Mode, false, AlphaFrom::PixelScaled>;
  }
}

SpanKernel PickAvx2(int mode, bool bright, int kind) {
  switch (mode) {
    case BlendMode::Add:
      return PickBlendAvx2<BlendMode::Add>(bright, kind);
    case BlendMode::Sub:
      return PickBlendAvx2<BlendMode::Sub>(bright, kind);
    default:
      return PickBlendAvx2<BlendMode::Alpha>(bright, kind);
  }
}
#endif

// Out-of-range settings are cut, not wrapped: -20 becomes 0 and 300 becomes 255.
uint16_t Clamp255(int v) { return static_cast<uint16_t>(std::clamp(v, 0, 255)); }

// A ceiling for ActiveSimdLevel, starting at the highest level and thus without effect. It can
// lower the level but not raise it above what the processor offers.
int simdLimit = SimdLevel::Avx2;

}  // namespace

bool CpuHasAvx2() {
#if ORVO_AVX2
  // The processor is asked on the first call only; later calls return the stored answer.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

int ActiveSimdLevel() {
#if ORVO_SSE2
  const int best = CpuHasAvx2() ? SimdLevel::Avx2 : SimdLevel::Sse2;
#else
  const int best = SimdLevel::Portable;
#endif
  // Relies on the levels being numbered in rising order, Portable lowest.
  return std::min(best, simdLimit);
}

void LimitSimdLevel(int level) {
  simdLimit = std::clamp<int>(level, SimdLevel::Portable, SimdLevel::Avx2);
}

SpanBlender MakeSpanBlender(const SpanOp& op, bool portable) {
  return MakeSpanBlenderFor(op, portable ? SimdLevel::Portable : ActiveSimdLevel());
}

SpanBlender MakeSpanBlenderFor(const SpanOp& op, int level) {
  const bool portable = level == SimdLevel::Portable;
  SpanBlender b;
  b.parameter = Clamp255(op.parameter);
  b.bright[0] = Clamp255(op.blue);
  b.bright[1] = Clamp255(op.green);
  b.bright[2] = Clamp255(op.red);
  // Brightness 255 in all three channels changes nothing, so the loops without the multiplication
  // serve.
  bool bright = b.bright[0] != 255 || b.bright[1] != 255 || b.bright[2] != 255;
  // An opaque source has no alpha worth reading; the constant-alpha loops give the same result for
  // less work.
  bool useAlpha = op.useAlpha && !op.sourceOpaque;
  int mode = op.mode;
  // An unknown mode is drawn as Alpha.
  if (mode != BlendMode::None && mode != BlendMode::Add && mode != BlendMode::Sub) {
    mode = BlendMode::Alpha;
  }
  // None ignores the parameter, so a parameter of 0 hides a draw in the other modes only.
  if (mode != BlendMode::None) {
    if (b.parameter == 0) return b;  // invisible: no kernel
    // An opaque Alpha draw at full strength is a copy.
    if (mode == BlendMode::Alpha && !useAlpha && b.parameter == 255) mode = BlendMode::None;
  }
  if (mode == BlendMode::None) {
    // Without a key the span overwrites each frame pixel, whatever was there before.
    b.replaces = !useAlpha;
    // Ignoring the alpha is not enough for a plain copy: a source pixel of alpha 128 would carry
    // it into the frame. Sources not marked opaque go through NoneKernel, which sets 255.
    if (!bright && !useAlpha && op.sourceOpaque) {
      b.kernel = CopyKernel;
      b.copies = true;
    } else {
      b.kernel = portable ? PickNone<false>(bright, useAlpha) : PickNone<true>(bright, useAlpha);
#if ORVO_AVX2
      // The level comes from the caller and may exceed what this processor can run, so it is
      // checked again; otherwise the kernel chosen above stays.
      if (level == SimdLevel::Avx2 && CpuHasAvx2()) b.kernel = PickNoneAvx2(bright, useAlpha);
#endif
    }
    return b;
  }
  int kind = !useAlpha            ? AlphaFrom::Parameter
             : b.parameter == 255 ? AlphaFrom::Pixel
                                  : AlphaFrom::PixelScaled;
  b.kernel = portable ? Pick<false>(mode, bright, kind) : Pick<true>(mode, bright, kind);
#if ORVO_AVX2
  // Only spans at a constant alpha (panels, fades), or sampled ones whose
  // pixels are seldom clear, take the wide loop: spans with per-pixel alpha
  // (text, sprites) run faster on the SSE2 loop, whose quick exit over clear
  // pixels the wider groups would lose.
  if (level == SimdLevel::Avx2 && CpuHasAvx2() && (kind == AlphaFrom::Parameter || op.dense))
    b.kernel = PickAvx2(mode, bright, kind);
#endif
  return b;
}

}  // namespace orvo::platform
