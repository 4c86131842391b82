// Frame composition costs at 1280 x 720, against a plain memcpy of the frame.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/render/compositor.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

using bench::kH;
using bench::kW;

struct Scene {
  int background;
  int sprite;
  Scene() {
    SetFrameSize(kW, kH);
    background = MakeImageHandleFrom(bench::Gradient(kW, kH));
    sprite = MakeImageHandleFrom(bench::Figure());
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}

void BM_MemcpyFrame(benchmark::State& state) {
  TheScene();
  std::vector<uint32_t> copy(static_cast<size_t>(kW) * kH);
  for (auto _ : state) {
    std::memcpy(copy.data(), Frame().pixels.data(), copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

void BM_OpaqueBackground(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  for (auto _ : state) DrawImage(0, 0, scene.background, false);
  SetBytes(state);
}
BENCHMARK(BM_OpaqueBackground)->Unit(benchmark::kMillisecond);

void BM_AlphaSprite400x600(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  for (auto _ : state) DrawImage(440, 60, scene.sprite, true);
}
BENCHMARK(BM_AlphaSprite400x600)->Unit(benchmark::kMillisecond);

void BM_FadingSprite400x600(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 160);
  for (auto _ : state) DrawImage(440, 60, scene.sprite, true);
  SetDrawBlend(BlendMode::Alpha, 255);
}
BENCHMARK(BM_FadingSprite400x600)->Unit(benchmark::kMillisecond);

void BM_TranslucentPanel(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 128);
  for (auto _ : state) DrawImage(0, 0, scene.background, true);
  SetDrawBlend(BlendMode::Alpha, 255);
  SetBytes(state);
}
BENCHMARK(BM_TranslucentPanel)->Unit(benchmark::kMillisecond);

// The same panel through the portable loops, to show what SIMD buys.
void BM_TranslucentPanelPortable(benchmark::State& state) {
  TheScene();
  std::vector<uint32_t> row(kW, 0xFF336699u);
  SpanOp op;
  op.parameter = 128;
  op.useAlpha = false;
  SpanBlender blender = MakeSpanBlender(op, true);
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) BlendSpan(blender, &Frame().at(0, y), row.data(), kW);
  }
  SetBytes(state);
}
BENCHMARK(BM_TranslucentPanelPortable)->Unit(benchmark::kMillisecond);

void BM_BrightenedBackground(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBrightness(180, 180, 255);
  for (auto _ : state) DrawImage(0, 0, scene.background, false);
  SetDrawBrightness(255, 255, 255);
  SetBytes(state);
}
BENCHMARK(BM_BrightenedBackground)->Unit(benchmark::kMillisecond);

void BM_ZoomBackground150(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  for (auto _ : state) DrawImageStretched(-320, -180, kW + 320, kH + 180, scene.background, false);
  SetBytes(state);
}
BENCHMARK(BM_ZoomBackground150)->Unit(benchmark::kMillisecond);

void BM_ZoomSprite150(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  for (auto _ : state) DrawImageStretched(340, 0, 940, 900, scene.sprite, true);
}
BENCHMARK(BM_ZoomSprite150)->Unit(benchmark::kMillisecond);

void BM_FillFrame(benchmark::State& state) {
  TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  for (auto _ : state) DrawFilledRect(0, 0, kW, kH, 0xFF000000u);
  SetBytes(state);
}
BENCHMARK(BM_FillFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo::platform
