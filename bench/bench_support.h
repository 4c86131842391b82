#pragma once
// Pictures and timing shared by the drawing benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The median time of one memcpy of the frame's bytes, in seconds.
inline double MeasureFrameMemcpy() {
  const platform::SoftImage& frame = platform::Frame();
  std::vector<uint32_t> copy(frame.pixels.size());
  std::vector<double> runs;
  for (int i = 0; i < 300; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), frame.pixels.data(), copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  runs.erase(runs.begin(), runs.begin() + 100);  // warming up
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// Runs `body` as the benchmark loop and reports its time over memcpy's.
template <typename Body>
void RunAgainstMemcpy(benchmark::State& state, double memcpySeconds, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double perIteration =
      seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["x_memcpy"] = perIteration / memcpySeconds;
}

}  // namespace orvo::bench
