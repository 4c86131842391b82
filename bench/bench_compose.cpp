// Transition steps and transformed sprites at 1280 x 720, each beside pixman
// doing the same operation (x_pixman: Orvo's median time over pixman's).
// Each figure also shows as x_memcpy: its time over that of a memcpy of the
// frame's bytes, timed in alternation with it.
#include <benchmark/benchmark.h>

#include "bench_pixman.h"
#include "bench_support.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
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
  int before;    // the captured screen a transition draws over the new one
  int captured;  // where the capture benchmark copies the frame
  int sprite;
  int rule;
  SoftImage rulePicture;
  std::unique_ptr<bench::PixmanImage> pixmanBefore;
  std::unique_ptr<bench::PixmanImage> pixmanCaptured;
  std::unique_ptr<bench::PixmanImage> pixmanSprite;
  Scene() {
    SetFrameSize(kW, kH);
    background = MakeImageHandleFrom(bench::Gradient(kW, kH));
    const SoftImage figure = bench::Figure();
    sprite = MakeImageHandleFrom(figure);
    pixmanSprite = bench::PixmanPicture(figure);
    SetDrawBlend(BlendMode::Alpha, 255);
    DrawImage(0, 0, background, false);
    DrawImage(440, 60, sprite, true);
    const int shot = CaptureFrameSoftImage(0, 0, kW, kH);
    before = MakeImageHandle(shot);
    captured = MakeImageHandle(shot);
    pixmanBefore = bench::PixmanPicture(*GetSoftImage(shot));
    pixmanCaptured = bench::PixmanPicture(*GetSoftImage(shot));
    DeleteSoftImage(shot);
    rulePicture = Rule();
    rule = MakeRuleHandleFrom(rulePicture);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

template <typename Body>
void Run(benchmark::State& state, Body body) {
  TheScene();
  bench::RunAgainstMemcpy(state, body);
}

void Pair(benchmark::State& state, const std::function<void()>& orvo,
          const std::function<void()>& pixman, const bench::PairCheck& check = {}) {
  TheScene();
  bench::RunPair(state, orvo, pixman, check, true);
}

pixman_image_t* PixmanFrame() { return bench::PixmanFrame(); }

void BM_MemcpyFrame(benchmark::State& state) {
  TheScene();
  std::vector<uint32_t> copy(static_cast<size_t>(kW) * kH);
  Run(state, [&] {
    std::memcpy(copy.data(), Frame().pixels.data(), copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_MemcpyFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Capturing the before picture when a transition starts. Checked by drawing
// the capture back, moved, over the frame it came from.
void BM_CaptureBeforePicture(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  pixman_image_t* shot = scene.pixmanCaptured->image;
  auto orvo = [&] { benchmark::DoNotOptimize(CaptureFrameIntoImage(scene.captured, 0, 0)); };
  auto pixman = [&] {
    pixman_image_composite32(PIXMAN_OP_SRC, PixmanFrame(), nullptr, shot, 0, 0, 0, 0, 0, 0, kW, kH);
  };
  bench::PairCheck check;
  check.orvo = [&] {
    orvo();
    DrawImage(7, 3, scene.captured, false);
  };
  check.pixman = [&] {
    pixman();
    pixman_image_composite32(PIXMAN_OP_SRC, shot, nullptr, PixmanFrame(), 0, 0, 0, 0, 7, 3, kW, kH);
  };
  Pair(state, orvo, pixman, check);
}
BENCHMARK(BM_CaptureBeforePicture)->UseManualTime()->Unit(benchmark::kMillisecond);

// One cross-fade step: the before picture over the frame at parameter p.
void BM_CrossFadeStep(benchmark::State& state) {
  Scene& scene = TheScene();
  const int parameter = static_cast<int>(state.range(0));
  SetDrawBlend(BlendMode::Alpha, parameter);
  pixman_image_t* mask = bench::PixmanSolid(parameter);
  Pair(
      state, [&] { DrawImage(0, 0, scene.before, false); },
      [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, scene.pixmanBefore->image, mask, PixmanFrame(), 0,
                                 0, 0, 0, 0, 0, kW, kH);
      });
  pixman_image_unref(mask);
  SetDrawBlend(BlendMode::Alpha, 255);
}
BENCHMARK(BM_CrossFadeStep)->Arg(128)->UseManualTime()->Unit(benchmark::kMillisecond);

// The coverage the rule gives each pixel at a threshold and edge range, as
// an a8 mask for pixman (computed before timing: pixman has no rule map).
std::unique_ptr<bench::PixmanImage> CoverageMask(const SoftImage& rule, int threshold, int range) {
  std::vector<uint8_t> values(rule.indices.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const int r = rule.indices[i];
    values[i] =
        r <= threshold
            ? 0
            : static_cast<uint8_t>(std::min(255, ((r - threshold) * 510 + range) / (2 * range)));
  }
  return bench::PixmanMask(values, rule.width, rule.height);
}

// One rule-wipe step half way through, soft edge (64) and hard edge (1).
void BM_RuleWipeStep(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  const int range = static_cast<int>(state.range(0));
  const auto mask = CoverageMask(scene.rulePicture, 128, range);
  Pair(
      state, [&] { DrawImageThroughRule(0, 0, scene.before, scene.rule, 128, range, false); },
      [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, scene.pixmanBefore->image, mask->image,
                                 PixmanFrame(), 0, 0, 0, 0, 0, 0, kW, kH);
      });
}
BENCHMARK(BM_RuleWipeStep)->Arg(64)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Point {
  double x, y;
};

// The affine map taking screen points s[k] to picture points p[k], as
// pixman's source transform.
void MapTriangle(pixman_image_t* image, const std::array<Point, 3>& s,
                 const std::array<Point, 3>& p, pixman_repeat_t repeat) {
  const double ax = s[1].x - s[0].x, ay = s[1].y - s[0].y;
  const double bx = s[2].x - s[0].x, by = s[2].y - s[0].y;
  const double det = ax * by - ay * bx;
  // Screen offset (dx, dy) from s[0] in the edge basis: (by dx - bx dy, -ay dx + ax dy) / det.
  const double du1 = p[1].x - p[0].x, du2 = p[2].x - p[0].x;
  const double dv1 = p[1].y - p[0].y, dv2 = p[2].y - p[0].y;
  const double ux = (du1 * by - du2 * ay) / det, uy = (du2 * ax - du1 * bx) / det;
  const double vx = (dv1 * by - dv2 * ay) / det, vy = (dv2 * ax - dv1 * bx) / det;
  bench::SetPixmanMap(image, ux, uy, p[0].x - ux * s[0].x - uy * s[0].y, vx, vy,
                      p[0].y - vx * s[0].x - vy * s[0].y, repeat);
}

pixman_point_fixed_t Fixed(Point p) {
  return {pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)};
}

// A 400 x 600 sprite turned by an eighth of a turn at 1.2 times its size.
void BM_RotatedSprite(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  const double scale = 1.2, angle = 32 * kPi / 128;
  const double s = std::sin(angle), c = std::cos(angle);
  std::array<Point, 4> corners;
  double minX = kW, maxX = 0, minY = kH, maxY = 0;
  for (int k = 0; k < 4; ++k) {
    const double du = (k == 1 || k == 2 ? 400 : 0) - 200, dv = (k >= 2 ? 600 : 0) - 300;
    corners[k] = {640 + scale * (c * du - s * dv), 360 + scale * (s * du + c * dv)};
    minX = std::min(minX, corners[k].x);
    maxX = std::max(maxX, corners[k].x);
    minY = std::min(minY, corners[k].y);
    maxY = std::max(maxY, corners[k].y);
  }
  const int left = std::max(0, static_cast<int>(std::floor(minX)));
  const int top = std::max(0, static_cast<int>(std::floor(minY)));
  const int right = std::min(kW, static_cast<int>(std::ceil(maxX)));
  const int bottom = std::min(kH, static_cast<int>(std::ceil(maxY)));
  pixman_image_t* src = scene.pixmanSprite->image;
  MapTriangle(src, {corners[0], corners[1], corners[3]}, {Point{0, 0}, {400, 0}, {0, 600}},
              PIXMAN_REPEAT_NONE);
  bench::PairCheck check = bench::Slack(4);
  for (int k = 0; k < 4; ++k) {
    const Point a = corners[k], b = corners[(k + 1) % 4];
    check.edges.push_back({a.x, a.y, b.x, b.y});
  }
  Pair(
      state, [&] { DrawImageRotated(640, 360, scale, angle, scene.sprite, true); },
      [&] {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, PixmanFrame(), left, top, 0, 0, left,
                                 top, right - left, bottom - top);
      },
      check);
  bench::ClearPixmanMap(src);
}
BENCHMARK(BM_RotatedSprite)->UseManualTime()->Unit(benchmark::kMillisecond);

// The sprite deformed as a turn about the vertical axis projects it: two
// triangles, each with its own map.
void BM_QuadSprite(benchmark::State& state) {
  Scene& scene = TheScene();
  SetDrawBlend(BlendMode::Alpha, 255);
  const Point tl{480, 40}, tr{820, 110}, br{820, 610}, bl{480, 680};
  const Point ptl{0, 0}, ptr{400, 0}, pbr{400, 600}, pbl{0, 600};
  pixman_image_t* src = scene.pixmanSprite->image;
  const pixman_triangle_t first = {Fixed(tl), Fixed(tr), Fixed(bl)};
  const pixman_triangle_t second = {Fixed(tr), Fixed(br), Fixed(bl)};
  bench::PairCheck check = bench::Slack(4);
  for (auto [a, b] : {std::pair{tl, tr}, {tr, br}, {br, bl}, {bl, tl}, {tr, bl}})
    check.edges.push_back({a.x, a.y, b.x, b.y});
  Pair(
      state, [&] { DrawImageQuad(480, 40, 820, 110, 820, 610, 480, 680, scene.sprite, true); },
      [&] {
        MapTriangle(src, {tl, tr, bl}, {ptl, ptr, pbl}, PIXMAN_REPEAT_PAD);
        pixman_composite_triangles(PIXMAN_OP_OVER, src, PixmanFrame(), PIXMAN_a8, 0, 0, 0, 0, 1,
                                   &first);
        MapTriangle(src, {tr, br, bl}, {ptr, pbr, pbl}, PIXMAN_REPEAT_PAD);
        pixman_composite_triangles(PIXMAN_OP_OVER, src, PixmanFrame(), PIXMAN_a8, 0, 0, 0, 0, 1,
                                   &second);
      },
      check);
  bench::ClearPixmanMap(src);
}
BENCHMARK(BM_QuadSprite)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo::platform
