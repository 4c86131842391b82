// Composed frames at 1280 x 720 through the engine's own layers: a typical
// scene (opaque background, three soft-edged sprites, a window-sized
// translucent panel, a typed page of three lines of thirty full-width
// characters at the message size 26 with the speaker's name on its plate,
// drawn by the engine's message text and name draws), a cross-fade step, a
// rule-wipe step and a bilinear zoom of the background.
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
#include "bench_message.h"
#include "bench_pixman.h"
#include "graphics/layers.h"
#include "graphics/makescr.h"
#include "graphics/sprites.h"
#include "graphics/transition.h"
#include "graphics/upcalls.h"
#include "platform/files/files.h"
#include "platform/files/settings_store.h"
#include "platform/files/text_convert.h"
#include "platform/render/draw.h"
#include "platform/render/soft_image.h"
#include "script/variables.h"
#include "state/engine/global.h"
#include "state/engine/settings.h"
#include "text/atlas.h"
#include "text/glyph_service.h"
#include "text/message.h"
#include "text/message_window.h"

namespace orvo {
namespace {

using bench::kH;
using bench::kW;

// The window's panel, drawn at half opacity by the window hook.
int panelImage = -1;

int MakePanel() {
  platform::SoftImage panel = bench::Gradient(1180, 220, true);
  for (uint32_t& p : panel.pixels) p = (p & 0xFFFFFFu) | 0x80000000u;
  return platform::MakeImageHandleFrom(panel);
}

// The name plate: a dark soft-edged bar.
platform::SoftImage PlatePicture() {
  platform::SoftImage plate = bench::Gradient(240, 44, true);
  for (int y = 0; y < plate.height; ++y)
    for (int x = 0; x < plate.width; ++x) {
      const int edge = std::min({x, y, plate.width - 1 - x, plate.height - 1 - y});
      const auto a = static_cast<uint32_t>(std::min(edge * 40, 200));
      plate.at(x, y) = a << 24 | (plate.at(x, y) & 0x3F3F3Fu);
    }
  return plate;
}

using bench::Sj;

// A glyph the page drew, as the pixman twin draws it again.
struct DrawnGlyph {
  GlyphPlanes planes;
  int x, y;
  uint32_t colour;
  int opacity;
};
std::vector<DrawnGlyph> drawnGlyphs;

// The atlas at the message size 26 (shared with bench_text, built once),
// the page laid out and typed, and the speaker named; false without a
// Japanese font. The game folder is the scene's again after.
bool SetUpText(const std::filesystem::path& sceneFolder) {
  const bool atlasReady = bench::SetUpMessageAtlas();
  platform::SetGameFolder(sceneFolder);
  if (!atlasReady) return false;
  bench::SetMessageLayout(32, 50, 490);
  SystemFlags[S::textOffsetX] = 60;
  SystemFlags[S::textOffsetY] = 40;
  SystemFlags[S::namePlateX] = 30;
  SystemFlags[S::namePlateY] = -46;
  Config.textWindow[0].charPitch = 28;
  Config.namePlate.nameX = 20;
  Config.namePlate.nameY = -2;
  WindowPicture& plate = SystemParts.namePlate;
  const platform::SoftImage picture = PlatePicture();
  plate.width = picture.width;
  plate.height = picture.height;
  plate.softImage = platform::AdoptSoftImage(picture);
  plate.image = platform::MakeImageHandle(plate.softImage);
  SetSpeakerName(Sj("遥"), 0xFFFFFF);
  for (const char* line : {"今日はいい天気だね。散歩に行こうか、それとも海まで足を伸ばす？",
                           "「うん、行こう！」と彼女は笑った。坂道の向こうに、青い海が光る",
                           "ふたりで歩くのは久しぶりだった。夏の終わりの空はどこまでも高い"})
    ShowMessage(Sj(line), 0xFFFFFF);
  FinishTyping();
  // The glyphs one frame draws, for the pixman twin.
  const GlyphServiceTable atlas = GlyphService;
  GlyphService.draw = [](const GlyphPlanes& g, int x, int y, uint32_t colour, int opacity) {
    drawnGlyphs.push_back({g, x, y, colour, opacity});
  };
  DrawMessageText(255);
  GlyphService = atlas;
  return true;
}

struct Scene {
  std::filesystem::path folder;
  bool textReady = false;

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
    GameState.gameMode = GameMode::Script;
    SystemFlags[S::messageWindowShown] = 1;
    Variables.g[G::windowOpacity] = 255;
    textReady = SetUpText(folder);
    GraphicsUpcalls.drawWindowBase = [] { platform::DrawImage(50, 490, panelImage, true); };
    GraphicsUpcalls.drawMessageText = &DrawMessageText;
    GraphicsUpcalls.drawSpeakerName = &DrawSpeakerName;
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
  if (!TheScene().textReady) {
    state.SkipWithError("no Japanese font installed");
    return;
  }
  Run(state, [] { ComposeFrame(); });
}
BENCHMARK(BM_ComposeScene)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same typical scene composed by pixman alone, for comparison: the
// pictures premultiplied beforehand, SRC for the background, OVER for the
// sprites, the panel (half transparent, at the full window opacity), the plate
// and the name, and each glyph OVER through an a8 mask of its edge
// (over its ink, as Orvo draws it) from a picture of its body in the text
// colour. Timed in alternation with Orvo's frame, whose pixels it must match.
struct PixmanGlyph {
  std::unique_ptr<bench::PixmanImage> colour, mask;
  int x, y;
};

struct PixmanScene {
  std::unique_ptr<bench::PixmanImage> background, figure, panel, plate, name;
  std::vector<PixmanGlyph> glyphs;
  int plateX = 0, plateY = 0, nameX = 0, nameY = 0;

  PixmanScene() {
    background = bench::PixmanPicture(bench::Gradient(kW, kH, false));
    figure = bench::PixmanPicture(bench::Figure());
    platform::SoftImage panelPicture = bench::Gradient(1180, 220, true);
    for (uint32_t& p : panelPicture.pixels) p = (p & 0xFFFFFFu) | 0x80000000u;
    panel = bench::PixmanPicture(panelPicture);
    plate = bench::PixmanPicture(PlatePicture());
    name = bench::PixmanPicture(*platform::GetSoftImage(SpeakerName.softImage));
    plateX = SystemFlags[S::windowX] + SystemFlags[S::namePlateX];
    plateY = SystemFlags[S::windowY] + SystemFlags[S::namePlateY];
    nameX = plateX + Config.namePlate.nameX;
    nameY = plateY + Config.namePlate.nameY;
    for (const DrawnGlyph& d : drawnGlyphs) Add(d);
  }

  void Add(const DrawnGlyph& d) {
    const PlaneBox& ink = d.planes.ink;
    if (ink.empty()) return;
    const int w = ink.lastColumn - ink.firstColumn + 1, h = ink.lastRow - ink.firstRow + 1;
    platform::SoftImage body;
    body.width = w;
    body.height = h;
    body.hasAlpha = false;
    std::vector<uint8_t> edge;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at =
            static_cast<size_t>(ink.firstRow + y) * d.planes.width + ink.firstColumn + x;
        const uint32_t b = d.planes.body[at];
        auto channel = [&](int shift) {
          const uint32_t v = b * (d.colour >> shift & 0xFF) + 128;
          return ((v + (v >> 8)) >> 8) << shift;
        };
        body.pixels.push_back(0xFF000000u | channel(16) | channel(8) | channel(0));
        edge.push_back(static_cast<uint8_t>((d.planes.edge[at] * d.opacity + 127) / 255));
      }
    glyphs.push_back({bench::PixmanPicture(body), bench::PixmanMask(edge, w, h),
                      d.x + ink.firstColumn, d.y + ink.firstRow});
  }

  void Compose() {
    pixman_image_t* frame = bench::PixmanFrame();
    pixman_image_composite32(PIXMAN_OP_SRC, background->image, nullptr, frame, 0, 0, 0, 0, 0, 0, kW,
                             kH);
    // Where the line-up stands the figures: centred on their positions, top at 0.
    for (int centre : {220, 640, 1060})
      pixman_image_composite32(PIXMAN_OP_OVER, figure->image, nullptr, frame, 0, 0, 0, 0,
                               centre - 200, 0, 400, 600);
    pixman_image_composite32(PIXMAN_OP_OVER, panel->image, nullptr, frame, 0, 0, 0, 0, 50, 490,
                             1180, 220);
    for (const PixmanGlyph& g : glyphs)
      pixman_image_composite32(PIXMAN_OP_OVER, g.colour->image, g.mask->image, frame, 0, 0, 0, 0,
                               g.x, g.y, pixman_image_get_width(g.mask->image),
                               pixman_image_get_height(g.mask->image));
    pixman_image_composite32(PIXMAN_OP_OVER, plate->image, nullptr, frame, 0, 0, 0, 0, plateX,
                             plateY, pixman_image_get_width(plate->image),
                             pixman_image_get_height(plate->image));
    pixman_image_composite32(PIXMAN_OP_OVER, name->image, nullptr, frame, 0, 0, 0, 0, nameX, nameY,
                             pixman_image_get_width(name->image),
                             pixman_image_get_height(name->image));
  }
};

// The glyphs' masks round twice in pixman (IN, then OVER): two units of
// slack, and no more than a thousandth of the bytes past one.
void BM_ComposeScenePixman(benchmark::State& state) {
  if (!TheScene().textReady) {
    state.SkipWithError("no Japanese font installed");
    return;
  }
  static PixmanScene scene;
  bench::RunPair(
      state, [] { ComposeFrame(); }, [] { scene.Compose(); }, bench::Slack(2), true);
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
  GameState.effectBusy = EffectBusy::None;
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
