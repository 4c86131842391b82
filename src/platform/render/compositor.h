#pragma once
// The compositor's inner loop: combining one horizontal span of source pixels
// with a span of the frame. Every draw shape (plain, sub-rectangle,
// stretched, and later rotated, deformed or through a rule) reduces its work
// to rows of source pixels in 0xAARRGGBB with straight (not premultiplied)
// alpha and hands each row to BlendSpan; the arithmetic lives only here. A
// shape with a coverage of its own per pixel (drawing through a rule) folds
// it into the alpha of its row and blends with useAlpha.
//
// The blend is the one draw.h states, in integers: every "/ 255" is Div255
// (rounded to nearest), brightness is applied first, and the blend alpha is
// Div255(srcAlpha * parameter) (the parameter alone for an opaque draw).
#include <cstdint>

#include "platform/render/draw.h"

namespace orvo::platform {

struct SpanOp {
  int mode = BlendMode::Alpha;
  int parameter = 255;  // 0..255; None ignores it
  int red = 255;        // brightness per channel, 0..255
  int green = 255;
  int blue = 255;
  bool useAlpha = true;       // false: the source is drawn as if its alpha were 255
  bool sourceOpaque = false;  // the caller knows every source alpha is 255 (a hint)
  bool dense = false;         // few source pixels are clear (a hint: sampled rows)
};

struct SpanBlender;
using SpanKernel = void (*)(const SpanBlender& blender, uint32_t* dst, const uint32_t* src,
                            int count);

// A blend operation resolved once per draw to the one loop that does it.
struct SpanBlender {
  SpanKernel kernel = nullptr;  // nullptr: the draw changes nothing
  uint32_t parameter = 255;
  uint16_t bright[4] = {255, 255, 255, 255};  // B, G, R, A(255) multipliers
  bool replaces = false;  // every pixel of the span is written without reading the frame
  bool copies = false;    // the span is copied as it is
};

// `portable`: use the plain C++ loops even where SIMD ones exist (the two
// give the same bytes; tests compare them).
SpanBlender MakeSpanBlender(const SpanOp& op, bool portable = false);

// Which loops MakeSpanBlenderFor builds on: the portable C++ ones, SSE2, or
// AVX2 where the processor has it (SSE2 where it has not). All give the same
// bytes.
namespace SimdLevel {
enum : int { Portable = 0, Sse2 = 1, Avx2 = 2 };
}
SpanBlender MakeSpanBlenderFor(const SpanOp& op, int level);

// Whether this processor runs the AVX2 loops.
bool CpuHasAvx2();

// The loops every draw uses: the best this processor runs, unless limited
// (tests compare the levels; the bytes must not change).
int ActiveSimdLevel();
void LimitSimdLevel(int level);

inline void BlendSpan(const SpanBlender& blender, uint32_t* dst, const uint32_t* src, int count) {
  if (blender.kernel && count > 0) blender.kernel(blender, dst, src, count);
}

// x / 255 rounded to nearest, exact for every x up to 65535; the sums fed to
// it never pass 255 * 255, so it also fits the SIMD loops' 16-bit lanes.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

}  // namespace orvo::platform
