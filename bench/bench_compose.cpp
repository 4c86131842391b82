// Transition steps and transformed sprites at 1280 x 720. Each figure also
// shows as x_memcpy: its time over that of a memcpy of the frame's bytes,
// measured once at the start of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/draw.h"
#include "platform/soft_image.h"

namespace orvo::platform {
namespace {

constexpr int kW = 1280;
constexpr int kH = 720;
constexpr double kPi = std::numbers::pi;

SoftImage Gradient(int width, int height) {
  SoftImage image;
  image.width = width;
  image.height = height;
  image.hasAlpha = false;
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.at(x, y) = 0xFF000000u | (x * 255 / width) << 16 | (y * 255 / height) << 8 | (x ^ y);
    }
  }
  return image;
}

// A standing figure: opaque inside an ellipse, a 12-pixel soft edge.
SoftImage Sprite() {
  SoftImage image = Gradient(400, 600);
  image.hasAlpha = true;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 400; ++x) {
      double dx = (x - 200) / 190.0;
      double dy = (y - 300) / 290.0;
      double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * 200.0 / 12.0;
      int alpha = static_cast<int>(std::clamp(edge, 0.0, 1.0) * 255.0);
      image.at(x, y) = (image.at(x, y) & 0xFFFFFFu) | static_cast<uint32_t>(alpha) << 24;
    }
  }
  return image;
}

// A rule of blocks with a diagonal ramp, as the generated patterns are.
SoftImage Rule() {
  SoftImage rule;
  rule.width = kW;
  rule.height = kH;
  rule.paletted = true;
  rule.hasAlpha = false;
  rule.indices.resize(static_cast<size_t>(kW) * kH);
  for (uint32_t i = 0; i < 256; ++i) rule.palette[i] = 0xFF000000u | i * 0x010101u;
  int n = (kW + kH) / 40;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      rule.indices[static_cast<size_t>(y) * kW + x] =
          static_cast<uint8_t>((x / 40 + y / 40) * 255 / n);
    }
  }
  return rule;
}

struct Scene {
  int background;
  int before;  // the captured screen a transition draws over the new one
  int sprite;
  int rule;
  double memcpySeconds;
  Scene() {
    SetFrameSize(kW, kH);
    background = MakeImageHandleFrom(Gradient(kW, kH));
    sprite = MakeImageHandleFrom(Sprite());
    SetDrawBlend(BlendMode::Alpha, 255);
    DrawImage(0, 0, background, false);
    DrawImage(440, 60, sprite, true);
    before = CaptureFrameImage(0, 0, kW, kH);
    rule = MakeRuleHandleFrom(Rule());
    memcpySeconds = MeasureMemcpy();
  }
  static double MeasureMemcpy() {
    std::vector<uint32_t> copy(static_cast<size_t>(kW) * kH);
    std::vector<double> runs;
    for (int i = 0; i < 300; ++i) {
      auto start = std::chrono::steady_clock::now();
      std::memcpy(copy.data(), Frame().pixels.data(), copy.size() * sizeof(uint32_t));
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
      runs.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    runs.erase(runs.begin(), runs.begin() + 100);  // warming up
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Runs `body` as the benchmark loop and reports its time over memcpy's.
template <typename Body>
void Run(benchmark::State& state, Body body) {
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double perIteration = seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["x_memcpy"] = perIteration / TheScene().memcpySeconds;
}

void BM_MemcpyFrame(benchmark::State& state) {
  TheScene();
  std::vector<uint32_t> copy(static_cast<size_t>(kW) * kH);
  Run(state, [&] {
    std::memcpy(copy.data(), Frame().pixels.data(), copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

// Capturing the before picture when a transition starts.
void BM_CaptureBeforePicture(benchmark::State& state) {
  Scene& scene = TheScene();
  Run(state, [&] { CaptureFrameIntoImage(scene.before, 0, 0); });
}
BENCHMARK(BM_CaptureBeforePicture)->Unit(benchmark::kMillisecond);

// One cross-fade step: the before picture over the frame at parameter p.
void BM_CrossFadeStep(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, static_cast<int>(state.range(0)));
  Run(state, [&] { DrawImage(0, 0, scene.before, false); });
  SetDrawBlend(BlendMode::Alpha, 255);
}
BENCHMARK(BM_CrossFadeStep)->Arg(128)->Unit(benchmark::kMillisecond);

// One rule-wipe step half way through, soft edge (64) and hard edge (1).
void BM_RuleWipeStep(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  int range = static_cast<int>(state.range(0));
  Run(state, [&] { DrawImageThroughRule(0, 0, scene.before, scene.rule, 128, range, false); });
}
BENCHMARK(BM_RuleWipeStep)->Arg(64)->Arg(1)->Unit(benchmark::kMillisecond);

// A 400 x 600 sprite turned by an eighth of a turn at 1.2 times its size.
void BM_RotatedSprite(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  Run(state, [&] { DrawImageRotated(640, 360, 1.2, 32 * kPi / 128, scene.sprite, true); });
}
BENCHMARK(BM_RotatedSprite)->Unit(benchmark::kMillisecond);

// The sprite deformed as a turn about the vertical axis projects it.
void BM_QuadSprite(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  Run(state, [&] { DrawImageQuad(480, 40, 820, 110, 820, 610, 480, 680, scene.sprite, true); });
}
BENCHMARK(BM_QuadSprite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo::platform
