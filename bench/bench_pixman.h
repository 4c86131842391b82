#pragma once
// pixman doing the operations Orvo's draws do, on the same pictures and the
// same frame, for comparison in the same run. pixman works on premultiplied
// pixels, so its pictures are premultiplied copies made beforehand; the frame
// itself is shared (x8r8g8b8 over the frame's pixels).
//
// RunPair times an Orvo draw and its pixman twin in alternation, so that
// both see the same load on a shared machine, and reports the medians and
// their ratio (x_pixman). Before timing, both draw onto the same busy frame
// and the results are compared colour byte by colour byte (see PairCheck);
// a pair that differs by more than one unit where the two operations do the
// same arithmetic stops the benchmark with an error.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::bench {

// An owned pixman image together with the pixels it points into.
struct PixmanImage {
  std::vector<uint32_t> pixels;
  pixman_image_t* image = nullptr;
  PixmanImage() = default;
  PixmanImage(const PixmanImage&) = delete;
  PixmanImage& operator=(const PixmanImage&) = delete;
  ~PixmanImage() {
    if (image) pixman_image_unref(image);
  }
};

inline uint32_t PremultipliedPixel(uint32_t p) {
  const uint32_t a = p >> 24;
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | mul(p >> 16 & 0xFF) << 16 | mul(p >> 8 & 0xFF) << 8 | mul(p & 0xFF);
}

// A premultiplied a8r8g8b8 copy of a soft image (alpha 255 where it has none).
inline std::unique_ptr<PixmanImage> PixmanPicture(const platform::SoftImage& source) {
  auto out = std::make_unique<PixmanImage>();
  out->pixels.assign(source.pixels.begin(), source.pixels.end());
  for (uint32_t& p : out->pixels) p = PremultipliedPixel(source.hasAlpha ? p : p | 0xFF000000u);
  out->image = pixman_image_create_bits(PIXMAN_a8r8g8b8, source.width, source.height,
                                        out->pixels.data(), source.width * 4);
  return out;
}

// An a8 mask of the given bytes, rows of `width`.
inline std::unique_ptr<PixmanImage> PixmanMask(const std::vector<uint8_t>& values, int width,
                                               int height) {
  auto out = std::make_unique<PixmanImage>();
  const int stride = (width + 3) / 4 * 4;
  out->pixels.assign(static_cast<size_t>(stride / 4) * height, 0);
  auto* bytes = reinterpret_cast<uint8_t*>(out->pixels.data());
  for (int y = 0; y < height; ++y)
    std::copy_n(&values[static_cast<size_t>(y) * width], width,
                bytes + static_cast<size_t>(y) * stride);
  out->image = pixman_image_create_bits(PIXMAN_a8, width, height, out->pixels.data(), stride);
  return out;
}

// A solid mask of alpha `a` (0..255), or a component-alpha one whose
// channels are the given multipliers (brightness).
inline pixman_image_t* PixmanSolid(int a) {
  const auto v = static_cast<uint16_t>(a * 257);
  const pixman_color_t colour = {v, v, v, v};
  return pixman_image_create_solid_fill(&colour);
}

inline pixman_image_t* PixmanChannels(int red, int green, int blue) {
  const pixman_color_t colour = {static_cast<uint16_t>(red * 257),
                                 static_cast<uint16_t>(green * 257),
                                 static_cast<uint16_t>(blue * 257), 0xFFFF};
  pixman_image_t* mask = pixman_image_create_solid_fill(&colour);
  pixman_image_set_component_alpha(mask, 1);
  return mask;
}

// The frame as pixman's destination; valid while the frame keeps its size.
inline pixman_image_t* PixmanFrame() {
  static pixman_image_t* image = nullptr;
  static uint32_t* bits = nullptr;
  platform::SoftImage& frame = platform::Frame();
  if (!image || bits != frame.pixels.data()) {
    if (image) pixman_image_unref(image);
    bits = frame.pixels.data();
    image =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, frame.width, frame.height, bits, frame.width * 4);
  }
  return image;
}

// A bilinear transform for a source: frame point (x, y) samples the picture
// at (a * x + b * y + c, d * x + e * y + f).
inline void SetPixmanMap(pixman_image_t* image, double a, double b, double c, double d, double e,
                         double f, pixman_repeat_t repeat) {
  pixman_f_transform_t ft;
  pixman_f_transform_init_identity(&ft);
  ft.m[0][0] = a;
  ft.m[0][1] = b;
  ft.m[0][2] = c;
  ft.m[1][0] = d;
  ft.m[1][1] = e;
  ft.m[1][2] = f;
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(image, &t);
  pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(image, repeat);
}

inline void ClearPixmanMap(pixman_image_t* image) {
  pixman_image_set_transform(image, nullptr);
  pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_repeat(image, PIXMAN_REPEAT_NONE);
}

// A screen segment near which the two draws may differ (a shape's edge,
// where pixman covers pixels partially and Orvo by their centres).
struct Edge {
  double x0, y0, x1, y1;
};

inline double DistanceToEdge(const Edge& e, double x, double y) {
  const double dx = e.x1 - e.x0, dy = e.y1 - e.y0;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((x - e.x0) * dx + (y - e.y0) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (e.x0 + t * dx), y - (e.y0 + t * dy));
}

// A busy opaque frame to draw onto: the gradient turned half way round.
inline platform::PixelBuffer BusyFrame() {
  const platform::SoftImage& frame = platform::Frame();
  platform::SoftImage g = Gradient(frame.width, frame.height);
  std::reverse(g.pixels.begin(), g.pixels.end());
  return g.pixels;
}

// How far the two draws onto the same busy frame lie apart, colour byte by
// colour byte, leaving out pixels within 1.5 of an edge.
struct Agreement {
  int largest = 0;       // the largest difference
  double beyondOne = 0;  // the share of compared bytes more than one unit apart
};

inline Agreement Compare(const std::function<void()>& orvo, const std::function<void()>& pixman,
                         const std::vector<Edge>& edges) {
  platform::SoftImage& frame = platform::Frame();
  const platform::PixelBuffer busy = BusyFrame();
  frame.pixels = busy;
  orvo();
  const platform::PixelBuffer ours = platform::Frame().pixels;
  frame.pixels = busy;
  pixman();
  const platform::PixelBuffer& theirs = frame.pixels;
  Agreement result;
  size_t compared = 0, beyond = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    const double x = static_cast<double>(i % frame.width) + 0.5;
    const double y = static_cast<double>(i / frame.width) + 0.5;
    if (ours[i] != theirs[i] && std::any_of(edges.begin(), edges.end(), [&](const Edge& e) {
          return DistanceToEdge(e, x, y) < 1.5;
        }))
      continue;
    for (int c = 0; c < 3; ++c) {
      const int a = static_cast<int>(ours[i] >> (8 * c) & 0xFF);
      const int b = static_cast<int>(theirs[i] >> (8 * c) & 0xFF);
      result.largest = std::max(result.largest, std::abs(a - b));
      beyond += std::abs(a - b) > 1;
      ++compared;
    }
  }
  result.beyondOne = compared ? static_cast<double>(beyond) / static_cast<double>(compared) : 0;
  return result;
}

// How a pair is checked: by default the timed draws themselves are compared;
// operations whose result is not the frame (captures) give draws that show it.
// `slack` is how far pixman's own arithmetic may stray where it is coarser
// than exact rounding: it rounds twice through a constant mask (IN, then
// OVER: up to 2 units) and truncates bilinear weights to 7 bits (up to 2
// units on a steep edge, 4 after a turn). Past one unit the pair must still
// agree on all but a thousandth of the bytes.
struct PairCheck {
  std::function<void()> orvo;
  std::function<void()> pixman;
  std::vector<Edge> edges;
  int slack = 1;
};

inline PairCheck Slack(int units) {
  PairCheck check;
  check.slack = units;
  return check;
}

// Times `orvo` (the benchmark's own time) and `pixman` in alternation; see
// the top of the file. `withMemcpy` adds a memcpy of the frame to the turns,
// and x_memcpy.
inline void RunPair(benchmark::State& state, const std::function<void()>& orvo,
                    const std::function<void()>& pixman, const PairCheck& check = {},
                    bool withMemcpy = false) {
  const Agreement agreement =
      Compare(check.orvo ? check.orvo : orvo, check.pixman ? check.pixman : pixman, check.edges);
  if (agreement.largest > check.slack || agreement.beyondOne > 1e-3) {
    state.SkipWithError(("Orvo and pixman differ by up to " + std::to_string(agreement.largest) +
                         ", " + std::to_string(agreement.beyondOne * 100) + " % beyond one unit")
                            .c_str());
    return;
  }
  FrameCopy copy;
  std::vector<std::function<void()>> bodies = {orvo, pixman};
  if (withMemcpy) bodies.push_back(std::ref(copy));
  const std::vector<double> medians = Alternate(state, bodies);
  const double orvoMedian = medians[0];
  const double pixmanMedian = medians[1];
  state.counters["orvo_ms"] = orvoMedian * 1e3;
  state.counters["pixman_ms"] = pixmanMedian * 1e3;
  state.counters["x_pixman"] = pixmanMedian > 0 ? orvoMedian / pixmanMedian : 0;
  state.counters["max_diff"] = agreement.largest;
  state.counters["beyond1_pct"] = agreement.beyondOne * 100;
  if (withMemcpy && medians[2] > 0) state.counters["x_memcpy"] = orvoMedian / medians[2];
}

}  // namespace orvo::bench
