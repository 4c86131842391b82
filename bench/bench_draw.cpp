// Frame composition costs at 1280 x 720, each draw beside pixman doing the
// same operation on the same pictures (x_pixman: Orvo's median time over
// pixman's), and a plain memcpy of the frame.
#include <benchmark/benchmark.h>

#include "bench_pixman.h"
#include "bench_support.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/render/compositor.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"

namespace orvo::platform {
namespace {

using bench::kH;
using bench::kW;

// Holds each picture twice, as an Orvo handle and as a pixman image made from the same soft image,
// so both sides of a pair draw equal pixels.
struct Scene {
  int background;
  int sprite;
  std::unique_ptr<bench::PixmanImage> pixmanBackground;
  std::unique_ptr<bench::PixmanImage> pixmanSprite;
  Scene() {
    SetFrameSize(kW, kH);
    const SoftImage backgroundPicture = bench::Gradient(kW, kH);
    const SoftImage spritePicture = bench::Figure();
    background = MakeImageHandleFrom(backgroundPicture);
    sprite = MakeImageHandleFrom(spritePicture);
    pixmanBackground = bench::PixmanPicture(backgroundPicture);
    pixmanSprite = bench::PixmanPicture(spritePicture);
  }
};

// Built on first use and shared by the benchmarks. Each one calls this before it touches the
// frame, because the constructor is what sets the frame size. Blend, brightness and pixman maps
// outlive a benchmark, so whoever changes them puts them back.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// For benchmarks that cover the whole frame, 3686400 bytes an iteration at 1280 x 720. The sprite
// benchmarks touch only part of it and report no byte rate.
void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}

// Draws onto the frame with x, y as the destination corner; source and mask are read from their
// own top left corner. A null mask means full strength.
void Composite(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, int x, int y, int width,
               int height) {
  pixman_image_composite32(op, src, mask, bench::PixmanFrame(), 0, 0, 0, 0, x, y, width, height);
}

// A source drawn under a map: the source coordinates are the frame's.
void CompositeMapped(pixman_op_t op, pixman_image_t* src, int x, int y, int width, int height) {
  // With x, y passed as the source origin too, the map receives frame coordinates. A sprite placed
  // at x = 340 therefore needs the -340 in its map, not here.
  pixman_image_composite32(op, src, nullptr, bench::PixmanFrame(), x, y, 0, 0, x, y, width, height);
}

void BM_MemcpyFrame(benchmark::State& state) {
  TheScene();
  std::vector<uint32_t> copy(static_cast<size_t>(kW) * kH);
  for (auto _ : state) {
    std::memcpy(copy.data(), Frame().pixels.data(), copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    // Makes the compiler treat the copied bytes as read, so it can't drop the memcpy.
    benchmark::ClobberMemory();
  }
  SetBytes(state);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

// Making a picture's handle from its soft image: the copy, the opacity check
// and, for a sprite, its runs of clear, solid and mixed pixels. Arg 0: a
// background that comes with an alpha channel, opaque throughout (as packed
// pictures do); 1: the sprite.
void BM_MakePictureHandle(benchmark::State& state) {
  TheScene();
  SoftImage picture = state.range(0) == 0 ? bench::Gradient(kW, kH) : bench::Figure();
  // Matters for the gradient: marked as having alpha, it can't be taken as opaque without looking
  // at its pixels.
  picture.hasAlpha = true;
  for (auto _ : state) {
    const int handle = MakeImageHandleFrom(picture);
    benchmark::DoNotOptimize(handle);
    // Freed inside the timed loop so handles don't pile up; the figure therefore includes the
    // deletion.
    DeleteImageHandle(handle);
  }
  // Uses the picture's own size, as the two arguments differ: a full frame against 400 x 600.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * picture.width *
                          picture.height * 4);
}
BENCHMARK(BM_MakePictureHandle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpaqueBackground(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  // The draw ignores transparency, so pixman's match is SRC, a plain replacement, and not OVER.
  bench::RunPair(
      state, [&] { DrawImage(0, 0, scene.background, false); },
      [&] { Composite(PIXMAN_OP_SRC, scene.pixmanBackground->image, nullptr, 0, 0, kW, kH); });
  SetBytes(state);
}
// Manual time makes the library use the times reported from inside the run instead of timing the
// loop, which covers both Orvo and pixman.
BENCHMARK(BM_OpaqueBackground)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AlphaSprite400x600(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  bench::RunPair(
      state, [&] { DrawImage(440, 60, scene.sprite, true); },
      [&] { Composite(PIXMAN_OP_OVER, scene.pixmanSprite->image, nullptr, 440, 60, 400, 600); });
}
BENCHMARK(BM_AlphaSprite400x600)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FadingSprite400x600(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 160);
  // The solid mask scales the source's alpha as the blend parameter does: an opaque pixel drops to
  // 160 / 255, about 63 %. It must stay alive until the pair has run, since the lambda draws with
  // it.
  pixman_image_t* mask = bench::PixmanSolid(160);
  bench::RunPair(
      state, [&] { DrawImage(440, 60, scene.sprite, true); },
      [&] { Composite(PIXMAN_OP_OVER, scene.pixmanSprite->image, mask, 440, 60, 400, 600); },
      bench::Slack(2));
  pixman_image_unref(mask);
  // The blend setting lasts beyond this function, so it goes back to full strength.
  SetDrawBlend(BlendMode::Alpha, 255);
}
BENCHMARK(BM_FadingSprite400x600)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TranslucentPanel(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 128);
  pixman_image_t* mask = bench::PixmanSolid(128);
  bench::RunPair(
      state, [&] { DrawImage(0, 0, scene.background, true); },
      [&] { Composite(PIXMAN_OP_OVER, scene.pixmanBackground->image, mask, 0, 0, kW, kH); });
  pixman_image_unref(mask);
  SetDrawBlend(BlendMode::Alpha, 255);
  SetBytes(state);
}
BENCHMARK(BM_TranslucentPanel)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same panel through the portable loops, to show what SIMD buys; not a
// path the engine takes where SSE2 exists, so not paired with pixman.
void BM_TranslucentPanelPortable(benchmark::State& state) {
  TheScene();
  std::vector<uint32_t> row(kW, 0xFF336699u);
  SpanOp op;
  op.parameter = 128;
  op.useAlpha = false;
  // Made once, outside the loop; each iteration then blends the same one-color row over all 720
  // rows of the frame.
  SpanBlender blender = MakeSpanBlender(op, true);
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y) BlendSpan(blender, &Frame().at(0, y), row.data(), kW);
  }
  SetBytes(state);
}
BENCHMARK(BM_TranslucentPanelPortable)->Unit(benchmark::kMillisecond);

void BM_BrightenedBackground(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  SetDrawBrightness(180, 180, 255);
  // One factor for each channel: a red of 200 becomes 200 * 180 / 255, about 141, while blue at
  // 255 stays as it is.
  pixman_image_t* mask = bench::PixmanChannels(180, 180, 255);
  bench::RunPair(
      state, [&] { DrawImage(0, 0, scene.background, false); },
      [&] { Composite(PIXMAN_OP_SRC, scene.pixmanBackground->image, mask, 0, 0, kW, kH); });
  pixman_image_unref(mask);
  SetDrawBrightness(255, 255, 255);
  SetBytes(state);
}
BENCHMARK(BM_BrightenedBackground)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ZoomBackground150(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  pixman_image_t* src = scene.pixmanBackground->image;
  const double k = 2.0 / 3.0;  // picture pixels per frame pixel
  // The target rectangle is 1920 x 1080 with its corner at -320, -180. Frame x = 0 therefore reads
  // picture x = 320 * 2 / 3, about 213, and y = 0 reads row 120, so only the middle of the picture
  // shows.
  bench::SetPixmanMap(src, k, 0, 320 * k, 0, k, 180 * k, PIXMAN_REPEAT_PAD);
  bench::RunPair(
      state, [&] { DrawImageStretched(-320, -180, kW + 320, kH + 180, scene.background, false); },
      [&] { CompositeMapped(PIXMAN_OP_SRC, src, 0, 0, kW, kH); }, bench::Slack(2));
  // The pixman image belongs to the shared scene; a map left on it would zoom later benchmarks
  // too.
  bench::ClearPixmanMap(src);
  SetBytes(state);
}
BENCHMARK(BM_ZoomBackground150)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ZoomSprite150(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  pixman_image_t* src = scene.pixmanSprite->image;
  const double k = 2.0 / 3.0;
  // Maps frame x 340 to 940 onto sprite columns 0 to 400. The sprite grows to 900 rows but the
  // frame ends at 720, so sprite rows from 480 down are cut off; pixman is given just the visible
  // kH rows.
  bench::SetPixmanMap(src, k, 0, -340 * k, 0, k, 0, PIXMAN_REPEAT_PAD);
  bench::RunPair(
      state, [&] { DrawImageStretched(340, 0, 940, 900, scene.sprite, true); },
      [&] { CompositeMapped(PIXMAN_OP_OVER, src, 340, 0, 600, kH); }, bench::Slack(2));
  bench::ClearPixmanMap(src);
}
BENCHMARK(BM_ZoomSprite150)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FillFrame(benchmark::State& state) {
  TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  bench::RunPair(
      state, [] { DrawFilledRect(0, 0, kW, kH, 0xFF000000u); },
      [] { pixman_fill(Frame().pixels.data(), kW, 32, 0, 0, kW, kH, 0xFF000000u); });
  SetBytes(state);
}
BENCHMARK(BM_FillFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo::platform
