#pragma once
// The compositor's inner loop: combining one horizontal span of source pixels
// with a span of the frame. Every draw shape (plain, sub-rectangle,
// stretched, and later rotated, deformed or through a rule) reduces its work
// to rows of source pixels in 0xAARRGGBB with straight (not premultiplied)
// alpha and hands each row to BlendSpan; the arithmetic lives only here.
//
// Per colour channel, with s the source byte, d the frame byte and
// Div255(x) = x / 255 rounded to nearest:
//   brightness   s' = Div255(s * bright)               (skipped at 255)
//   alpha        a  = parameter for an opaque draw, else Div255(srcAlpha * parameter)
//   None         out = s'; a draw using alpha skips pixels of alpha 0
//   Alpha        out = Div255(s' * a + d * (255 - a))
//   Add          out = min(255, d + Div255(s' * a))
//   Sub          out = max(0, d - Div255(s' * a))
// The frame is what is shown, so every written pixel gets alpha 255.
#include <cstdint>

#include "platform/draw.h"

namespace orvo::platform {

struct SpanOp {
  int mode = BlendMode::Alpha;
  int parameter = 255;  // 0..255; None ignores it
  int red = 255;        // brightness per channel, 0..255
  int green = 255;
  int blue = 255;
  bool useAlpha = true;       // false: the source is drawn as if its alpha were 255
  bool sourceOpaque = false;  // the caller knows every source alpha is 255 (a hint)
};

struct SpanBlender;
using SpanKernel = void (*)(const SpanBlender& blender, uint32_t* dst, const uint32_t* src,
                            int count);

// A blend operation resolved once per draw to the one loop that does it.
struct SpanBlender {
  SpanKernel kernel = nullptr;  // nullptr: the draw changes nothing
  uint32_t parameter = 255;
  uint16_t bright[4] = {255, 255, 255, 255};  // B, G, R, A(255) multipliers
};

// `portable`: use the plain C++ loops even where SIMD ones exist (the two
// give the same bytes; tests compare them).
SpanBlender MakeSpanBlender(const SpanOp& op, bool portable = false);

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
