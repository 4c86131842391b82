// Rendering every cell of the atlas, with a progress bar in the window.
#include <string_view>
#include <vector>

#include "engine/state/global.h"
#include "platform/backends/backend.h"
#include "platform/render/draw.h"
#include "text/atlas_internal.h"

namespace orvo {
namespace {

// Every code the atlas renders, in cell order: single-byte 32..126 and
// 161..223, double-byte leads 0x81..0x9F and 0xE0..0xEF with trails
// 0x40..0xFC except 0x7F.
std::vector<uint16_t> AtlasCodes() {
  std::vector<uint16_t> codes;
  for (int c = 32; c <= 126; ++c) codes.push_back(static_cast<uint16_t>(c));
  for (int c = 161; c <= 223; ++c) codes.push_back(static_cast<uint16_t>(c));
  for (int lead = 0x81; lead <= 0xEF; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) codes.push_back(static_cast<uint16_t>(lead << 8 | trail));
  }
  return codes;
}

// A plain bar across the middle of the frame, presented at once. The
// headless backend counts presents as main-loop passes, so it is left out
// there: its frames and input stay where the input file expects them.
void ShowProgress(int done, int total) {
  const platform::Backend& backend = platform::ActiveBackend();
  if (std::string_view(backend.name) == "headless") return;
  platform::SoftImage& frame = platform::Frame();
  const int w = frame.width, h = frame.height;
  const int x1 = w / 4, x2 = w - w / 4, y1 = h / 2 - 6, y2 = h / 2 + 6;
  platform::SetDrawBlend(platform::BlendMode::Alpha, 255);
  platform::SetDrawBrightness(255, 255, 255);
  platform::ClearFrame();
  platform::DrawFilledRect(x1 - 2, y1 - 2, x2 + 2, y2 + 2, 0xFF808080u);
  platform::DrawFilledRect(x1, y1, x2, y2, 0xFF202020u);
  platform::DrawFilledRect(x1, y1, x1 + (x2 - x1) * done / total, y2, 0xFFFFFFFFu);
  backend.present(frame);
  // A window closed meanwhile ends the run once start-up is through.
  if (backend.processMessages() < 0) FrameTiming.quitRequested = 1;
}

}  // namespace

void RenderAtlasCells(uint8_t* cells, const AtlasGeometry& geometry, const GlyphStyle& style,
                      bool showProgress) {
  static const std::vector<uint16_t> codes = AtlasCodes();
  const int w = geometry.cellWidth, h = geometry.cellHeight;
  const size_t plane = static_cast<size_t>(w) * h;
  std::vector<uint8_t> work(plane);
  constexpr int kProgressSteps = 32;
  const int total = static_cast<int>(codes.size());
  for (int i = 0; i < total; ++i) {
    if (showProgress && i % (total / kProgressSteps) == 0) ShowProgress(i, total);
    uint8_t* cell = cells + static_cast<size_t>(AtlasCellIndex(codes[i])) * geometry.cellBytes;
    RenderGlyphPlanes(style, codes[i], 0, cell, cell + plane, work.data(), w, h);
  }
  if (showProgress) ShowProgress(total, total);
}

}  // namespace orvo
