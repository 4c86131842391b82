#pragma once
// Pictures and timing shared by the drawing benchmarks.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::bench {

inline constexpr int kW = 1280;
inline constexpr int kH = 720;

// A busy picture: two gradients and a xor pattern, opaque.
inline platform::SoftImage Gradient(int width, int height, bool alpha = false) {
  platform::SoftImage image;
  image.width = width;
  image.height = height;
  image.hasAlpha = alpha;
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.at(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 255 / width) << 16 |
                       static_cast<uint32_t>(y * 255 / height) << 8 |
                       static_cast<uint32_t>((x ^ y) & 0xFF);
  return image;
}

// A standing figure of 400 x 600: opaque inside an ellipse, a 12-pixel soft
// edge, clear outside, as character sprites are.
inline platform::SoftImage Figure() {
  platform::SoftImage image = Gradient(400, 600, true);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 400; ++x) {
      const double dx = (x - 200) / 190.0, dy = (y - 300) / 290.0;
      const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * 200.0 / 12.0;
      const auto a = static_cast<uint32_t>(std::clamp(edge, 0.0, 1.0) * 255.0);
      image.at(x, y) = (image.at(x, y) & 0xFFFFFFu) | a << 24;
    }
  }
  return image;
}

// A memcpy of the frame's bytes into a buffer of its own: the yardstick.
class FrameCopy {
 public:
  void operator()() {
    const platform::SoftImage& frame = platform::Frame();
    copy_.resize(frame.pixels.size());
    std::memcpy(copy_.data(), frame.pixels.data(), copy_.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy_.data());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<uint32_t> copy_;
};

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The calling thread's processor time in seconds: unlike the wall clock it
// leaves out the time the thread waits while others run.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the bodies in turn, once each per iteration, in thread processor
// time, so that all of them meet the same load on a shared machine; the
// first one's time is the benchmark's own (register it with UseManualTime).
// The median seconds of each, in order.
inline std::vector<double> Alternate(benchmark::State& state,
                                     const std::vector<std::function<void()>>& bodies) {
  std::vector<std::vector<double>> times(bodies.size());
  for (auto _ : state) {
    for (size_t k = 0; k < bodies.size(); ++k) {
      const double start = ThreadSeconds();
      bodies[k]();
      benchmark::ClobberMemory();
      times[k].push_back(ThreadSeconds() - start);
      if (k == 0) state.SetIterationTime(times[0].back());
    }
  }
  std::vector<double> medians;
  for (const std::vector<double>& t : times) medians.push_back(Median(t));
  return medians;
}

// Times `body` against a memcpy of the frame, in alternation; x_memcpy is
// the ratio of their medians.
inline void RunAgainstMemcpy(benchmark::State& state, const std::function<void()>& body) {
  FrameCopy copy;
  const std::vector<double> medians = Alternate(state, {body, std::ref(copy)});
  state.counters["x_memcpy"] = medians[1] > 0 ? medians[0] / medians[1] : 0;
}

}  // namespace orvo::bench
