// Transition steps and transformed sprites at 1280 x 720. Each figure also
// shows as x_memcpy: its time over that of a memcpy of the frame's bytes,
// measured once at the start of the same run.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

using bench::kH;
using bench::kW;
constexpr double kPi = std::numbers::pi;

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
    background = MakeImageHandleFrom(bench::Gradient(kW, kH));
    sprite = MakeImageHandleFrom(bench::Figure());
    SetDrawBlend(BlendMode::Alpha, 255);
    DrawImage(0, 0, background, false);
    DrawImage(440, 60, sprite, true);
    before = CaptureFrameImage(0, 0, kW, kH);
    rule = MakeRuleHandleFrom(Rule());
    memcpySeconds = bench::MeasureFrameMemcpy();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

template <typename Body>
void Run(benchmark::State& state, Body body) {
  bench::RunAgainstMemcpy(state, TheScene().memcpySeconds, body);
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
  Run(state, [&] { benchmark::DoNotOptimize(CaptureFrameIntoImage(scene.before, 0, 0)); });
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
