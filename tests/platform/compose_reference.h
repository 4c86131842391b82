#pragma once
// A plain floating-point reference of the compositor's documented formulas,
// shared by the compose tests: the blend of one pixel, the bilinear sample
// at a picture position, and a frame comparison that allows one unit a
// colour byte (two near a rounding boundary of the sample).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::platform::reference {

inline uint32_t Byte(uint32_t p, int c) { return (p >> (8 * c)) & 0xFF; }

struct Blend {
  int mode = BlendMode::Alpha;
  int parameter = 255;
  int red = 255, green = 255, blue = 255;
};

inline std::string Describe(const Blend& b) {
  return "mode " + std::to_string(b.mode) + " parameter " + std::to_string(b.parameter) +
         " brightness " + std::to_string(b.red) + "," + std::to_string(b.green) + "," +
         std::to_string(b.blue);
}

inline void Apply(const Blend& b) {
  SetDrawBlend(b.mode, b.parameter);
  SetDrawBrightness(b.red, b.green, b.blue);
}

inline void ResetBlend() { Apply(Blend{}); }

// The blend of draw.h for a source pixel whose alpha, as the draw uses it,
// is `alpha` (255 for an opaque draw); `keyed`: a transparent draw, which in
// None mode leaves alpha-0 pixels alone.
inline uint32_t Pixel(uint32_t dst, uint32_t src, double alpha, bool keyed, const Blend& b) {
  int mode = b.mode >= 0 && b.mode <= 3 ? b.mode : BlendMode::Alpha;
  if (mode == BlendMode::None && keyed && alpha == 0) return dst;
  double a = alpha * std::clamp(b.parameter, 0, 255) / 255.0;
  const double bright[3] = {double(std::clamp(b.blue, 0, 255)), double(std::clamp(b.green, 0, 255)),
                            double(std::clamp(b.red, 0, 255))};
  uint32_t out = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    double s = Byte(src, c) * bright[c] / 255.0;
    double d = Byte(dst, c);
    double r;
    switch (mode) {
      case BlendMode::None:
        r = s;
        break;
      case BlendMode::Add:
        r = std::min(255.0, d + s * a / 255.0);
        break;
      case BlendMode::Sub:
        r = std::max(0.0, d - s * a / 255.0);
        break;
      default:
        r = (s * a + d * (255.0 - a)) / 255.0;
        break;
    }
    out |= static_cast<uint32_t>(std::lround(r)) << (8 * c);
  }
  return out;
}

// The alpha-weighted blend of the four taps around (x0..x1, y0..y1) with
// fractions fx, fy, rounded to bytes; `nearHalf` as for Sample.
inline uint32_t SampleTaps(const SoftImage& image, bool useAlpha, int x0, int x1, double fx, int y0,
                           int y1, double fy, bool* nearHalf) {
  const uint32_t taps[4] = {image.at(x0, y0), image.at(x1, y0), image.at(x0, y1), image.at(x1, y1)};
  const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  double alpha = 0;
  double sum[3] = {0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    double a = useAlpha ? Byte(taps[k], 3) : 255.0;
    alpha += w[k] * a;
    for (int c = 0; c < 3; ++c) sum[c] += w[k] * a * Byte(taps[k], c);
  }
  double values[4] = {0, 0, 0, alpha};
  for (int c = 0; c < 3; ++c) values[c] = alpha > 0 ? sum[c] / alpha : 0;
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    double frac = values[c] - std::floor(values[c]);
    if (std::abs(frac - 0.5) < 1.0 / 16) *nearHalf = true;
    out |= static_cast<uint32_t>(std::lround(values[c])) << (8 * c);
  }
  return out;
}

// The bilinear sample at picture position (u, v) (pixel centres at i + 0.5,
// edge pixels repeating), alpha-weighted when `useAlpha`, rounded to bytes.
// Sets `nearHalf` when a channel lies close to a rounding boundary.
inline uint32_t Sample(const SoftImage& image, bool useAlpha, double u, double v, bool* nearHalf) {
  auto axis = [](double p, int size, int* i0, int* i1, double* f) {
    double q = std::clamp(p - 0.5, 0.0, double(size - 1));
    *i0 = std::min(int(std::floor(q)), size - 1);
    *i1 = std::min(*i0 + 1, size - 1);
    *f = q - *i0;
  };
  int x0, x1, y0, y1;
  double fx, fy;
  axis(u, image.width, &x0, &x1, &fx);
  axis(v, image.height, &y0, &y1, &fy);
  return SampleTaps(image, useAlpha, x0, x1, fx, y0, y1, fy, nearHalf);
}

namespace Tolerance {
enum : int {
  Unchanged = -1,  // the pixel must keep its value exactly
  Any = -2,        // on a shape's boundary: either outcome is right
};
}

// What each frame pixel should hold, and how far the drawn one may lie.
struct Expected {
  int width = 0;
  std::vector<uint32_t> pixels;
  std::vector<int> tolerance;  // units a colour byte, or a Tolerance value
};

inline Expected Unchanged(const std::vector<uint32_t>& frame, int width) {
  return {width, frame, std::vector<int>(frame.size(), Tolerance::Unchanged)};
}

// Reports up to four differing pixels.
inline void ExpectFrame(const Expected& e, const std::string& what) {
  const SoftImage& frame = Frame();
  ASSERT_EQ(frame.pixels.size(), e.pixels.size()) << what;
  int shown = 0;
  for (size_t i = 0; i < e.pixels.size() && shown < 4; ++i) {
    uint32_t got = frame.pixels[i];
    uint32_t want = e.pixels[i];
    int tol = e.tolerance[i];
    bool ok = got == want || tol == Tolerance::Any;
    if (!ok && tol >= 0 && (got >> 24) == 0xFF) {
      ok = true;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(int(Byte(got, c)) - int(Byte(want, c))) > tol) ok = false;
      }
    }
    if (!ok) {
      ADD_FAILURE() << what << ": pixel " << i % e.width << "," << i / e.width << " is " << std::hex
                    << got << ", expected " << want << std::dec;
      ++shown;
    }
  }
}

// Opaque random colours.
inline std::vector<uint32_t> RandomFrame(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (uint32_t& p : pixels) p = 0xFF000000u | (rng() & 0xFFFFFF);
  return pixels;
}

// Random colours; alpha 0, 255 and between.
inline SoftImage RandomImage(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  SoftImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t& p : image.pixels) {
    uint32_t alpha = rng() % 4 == 0 ? 0 : rng() % 3 == 0 ? 255 : rng() & 0xFF;
    p = alpha << 24 | (rng() & 0xFFFFFF);
  }
  return image;
}

// A few blend settings that between them reach every loop of the compositor.
inline const std::vector<Blend>& SomeBlends() {
  static const std::vector<Blend> blends = {
      {BlendMode::Alpha, 255, 255, 255, 255},
      {BlendMode::Alpha, 77, 255, 255, 255},
      {BlendMode::Alpha, 200, 200, 100, 0},
      {BlendMode::None, 255, 255, 255, 255},
      {BlendMode::None, 10, 90, 255, 30},
      {BlendMode::Add, 128, 255, 255, 255},
      {BlendMode::Sub, 255, 40, 255, 255},
      {BlendMode::Alpha, 0, 255, 255, 255},
      {9, 300, -5, 255, 999},
  };
  return blends;
}

}  // namespace orvo::platform::reference
