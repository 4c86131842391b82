// Composed frames at 1280 x 720 through the engine's own layers: a typical
// scene (opaque background, three soft-edged sprites, a window-sized
// translucent panel, a screen-sized text layer of scattered glyphs), a
// cross-fade step, a rule-wipe step and a bilinear zoom of the background.
// Each figure also shows as x_memcpy: its time over that of a memcpy of the
// frame's bytes, timed in alternation with it.
#include <benchmark/benchmark.h>

#include <pixman.h>
#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/file.h"
#include "engine/state/global.h"
#include "engine/state/settings.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "graphics/upcalls.h"
#include "platform/files/files.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/variables.h"

namespace orvo {
namespace {

using bench::kH;
using bench::kW;

// Pictures drawn by the window hooks: the panel at half opacity, and a
// transparent screen with 24 x 24 glyph blots on the text rows.
int panelImage = -1;
int textImage = -1;

int MakePanel() {
  platform::SoftImage panel = bench::Gradient(1180, 220, true);
  for (uint32_t& p : panel.pixels) p = (p & 0xFFFFFFu) | 0x80000000u;
  return platform::MakeImageHandleFrom(panel);
}

int MakeTextLayer() {
  platform::SoftImage text;
  text.width = kW;
  text.height = kH;
  text.pixels.assign(static_cast<size_t>(kW) * kH, 0);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 40; ++column) {
      if ((row * 7 + column * 3) % 11 == 0) continue;  // gaps between words
      const int x0 = 80 + column * 28, y0 = 520 + row * 40;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
          if (((x * 5 + y * 3 + column) % 7) < 3) {
            const auto a = static_cast<uint32_t>(128 + (x * y) % 128);
            text.at(x0 + x, y0 + y) = a << 24 | 0xFFFFFFu;
          }
    }
  }
  return platform::MakeImageHandleFrom(text);
}

struct Scene {
  std::filesystem::path folder;

  Scene() {
    folder = std::filesystem::temp_directory_path() /
             ("orvo_bench_frame_" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder / "ov_pg");
    if (!platform::WritePng(bench::Gradient(kW, kH, false), folder / "ov_pg" / "BG.png") ||
        !platform::WritePng(bench::Figure(), folder / "ov_pg" / "FIG.png")) {
      std::fprintf(stderr, "bench_frame: cannot write the pictures into %s\n", folder.c_str());
      std::abort();
    }
    platform::SetGameFolder(folder);
    Archives.loosePictures[0].present = true;
    Archives.loosePictures[0].prefix = "ov_pg\\";

    ScreenInfo.gameWidth = kW;
    ScreenInfo.gameHeight = kH;
    platform::SetFrameSize(kW, kH);
    ResetLayers();
    ResetSpriteLayer();
    ShowBackground("BG", -1);
    Config.lineUp.layoutMode = 1;
    ResetSpriteTables();
    SetPositionTable(TableForm::X, std::vector<int32_t>{220, 640, 1060});
    LineUp(std::vector<std::string>{"FIG", "FIG", "FIG"}, -1);

    panelImage = MakePanel();
    textImage = MakeTextLayer();
    GameState.gameMode = GameMode::Script;
    SystemFlags[S::messageWindowShown] = 1;
    Variables.g[G::windowOpacity] = 255;
    GraphicsUpcalls.drawWindowBase = [] { platform::DrawImage(50, 490, panelImage, true); };
    GraphicsUpcalls.drawMessageText = [](int) { platform::DrawImage(0, 0, textImage, true); };
    ComposeFrame();
  }
  ~Scene() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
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

void BM_MemcpyFrame(benchmark::State& state) {
  TheScene();
  std::vector<uint32_t> copy(static_cast<size_t>(kW) * kH);
  Run(state, [&] {
    std::memcpy(copy.data(), platform::Frame().pixels.data(), copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_MemcpyFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole frame of the typical scene, from the cleared screen to the bars.
void BM_ComposeScene(benchmark::State& state) {
  TheScene();
  Run(state, [] { ComposeFrame(); });
}
BENCHMARK(BM_ComposeScene)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same typical scene composed by pixman alone, for comparison: the
// pictures premultiplied beforehand, SRC for the background, OVER for the
// sprites and the text, OVER through a constant half mask for the panel.
struct PixmanScene {
  std::vector<std::vector<uint32_t>> store;
  pixman_image_t* frame = nullptr;
  pixman_image_t* background = nullptr;
  pixman_image_t* figure = nullptr;
  pixman_image_t* panel = nullptr;
  pixman_image_t* text = nullptr;
  pixman_image_t* half = nullptr;

  pixman_image_t* Premultiplied(const std::vector<uint32_t>& pixels, int width, int height) {
    std::vector<uint32_t>& out = store.emplace_back(pixels);
    for (uint32_t& p : out) {
      const uint32_t a = p >> 24;
      auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
      p = a << 24 | mul(p >> 16 & 0xFF) << 16 | mul(p >> 8 & 0xFF) << 8 | mul(p & 0xFF);
    }
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, out.data(), width * 4);
  }

  PixmanScene() {
    store.reserve(6);
    store.emplace_back(static_cast<size_t>(kW) * kH, 0xFF000000u);
    frame = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, store.back().data(), kW * 4);
    background = Premultiplied(bench::Gradient(kW, kH, false).pixels, kW, kH);
    figure = Premultiplied(bench::Figure().pixels, 400, 600);
    platform::SoftImage panelPicture = bench::Gradient(1180, 220, true);
    for (uint32_t& p : panelPicture.pixels) p = (p & 0xFFFFFFu) | 0x80000000u;
    panel = Premultiplied(panelPicture.pixels, 1180, 220);
    std::vector<uint32_t> glyphs(static_cast<size_t>(kW) * kH, 0);
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 40; ++column) {
        if ((row * 7 + column * 3) % 11 == 0) continue;
        const int x0 = 80 + column * 28, y0 = 520 + row * 40;
        for (int y = 0; y < 24; ++y)
          for (int x = 0; x < 24; ++x)
            if (((x * 5 + y * 3 + column) % 7) < 3)
              glyphs[static_cast<size_t>(y0 + y) * kW + x0 + x] =
                  static_cast<uint32_t>(128 + (x * y) % 128) << 24 | 0xFFFFFFu;
      }
    text = Premultiplied(glyphs, kW, kH);
    const pixman_color_t grey = {0, 0, 0, 0x8080};
    half = pixman_image_create_solid_fill(&grey);
  }
  ~PixmanScene() {
    for (pixman_image_t* image : {frame, background, figure, panel, text, half})
      pixman_image_unref(image);
  }

  void Compose() {
    pixman_image_composite32(PIXMAN_OP_SRC, background, nullptr, frame, 0, 0, 0, 0, 0, 0, kW, kH);
    for (int centre : {220, 640, 1060})
      pixman_image_composite32(PIXMAN_OP_OVER, figure, nullptr, frame, 0, 0, 0, 0, centre - 200,
                               kH - 600, 400, 600);
    pixman_image_composite32(PIXMAN_OP_OVER, panel, half, frame, 0, 0, 0, 0, 50, 490, 1180, 220);
    pixman_image_composite32(PIXMAN_OP_OVER, text, nullptr, frame, 0, 0, 0, 0, 0, 0, kW, kH);
  }
};

void BM_ComposeScenePixman(benchmark::State& state) {
  TheScene();
  static PixmanScene scene;
  Run(state, [] { scene.Compose(); });
}
BENCHMARK(BM_ComposeScenePixman)->UseManualTime()->Unit(benchmark::kMillisecond);

// One transition step over the composed scene, held half way through.
void StepAt(benchmark::State& state, int kind, int counter) {
  TheScene();
  ComposeFrame();
  StartTransition(kind);
  Run(state, [&] {
    Transition.counter = counter;
    StepTransition();
  });
  ResetTransitions();
  GameState.effectBusy = 0;
}

void BM_CrossFadeStep(benchmark::State& state) { StepAt(state, 2, 144); }
BENCHMARK(BM_CrossFadeStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// Generated pattern 8 (diagonal blocks), soft edge.
void BM_RuleWipeStep(benchmark::State& state) { StepAt(state, 22, 136); }
BENCHMARK(BM_RuleWipeStep)->UseManualTime()->Unit(benchmark::kMillisecond);

// The background layer zoomed to 150 % about the screen centre (bilinear).
void BM_ZoomedBackground(benchmark::State& state) {
  TheScene();
  ZoomBackground(1500, 0, kW / 2, kH / 2);
  ShowBackground("BG", -1);
  Run(state, [] { DrawBackgroundLayer(); });
  ZoomBackground(0, 0, 0, 0);
  ShowBackground("BG", -1);
}
BENCHMARK(BM_ZoomedBackground)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
