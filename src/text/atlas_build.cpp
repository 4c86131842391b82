// Rendering every cell of the atlas: streamed into _FONTSET.OVD a block of
// cells at a time (so that a first start never holds the whole atlas in
// memory) or, when no file can be written, into memory; with a progress bar
// in the window.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/files/cp932.h"
#include "platform/files/files.h"
#include "platform/render/draw.h"
#include "state/engine/global.h"
#include "text/atlas_internal.h"
#include "text/fontset_file.h"

namespace orvo {
namespace {

constexpr int kCellsPerBlock = 256;

// A plain bar across the middle of the frame, presented at once. A backend
// of the virtual clock counts presents as main-loop passes, so it is left
// out there: its frames and input stay where the input file expects them.
void ShowProgress(int done, int total) {
  const platform::Backend& backend = platform::ActiveBackend();
  if (backend.virtualClock) return;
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

// Cells first .. first + count - 1 into `cells` (cleared here), the override
// cells (custom characters, the heart) in place of the font's.
void RenderBlock(const AtlasRecord& a, int first, int count, uint8_t* cells) {
  const AtlasGeometry& g = a.geometry;
  std::fill_n(cells, static_cast<size_t>(count) * g.cellBytes, uint8_t{0});
  RenderAtlasCellRange(cells, first, count, g, a.style);
  if (a.overrideOfCell.empty()) return;
  for (int i = 0; i < count; ++i) {
    const int32_t o = a.overrideOfCell[first + i];
    if (o >= 0)
      std::memcpy(cells + static_cast<size_t>(i) * g.cellBytes, a.overrides[o].data(), g.cellBytes);
  }
}

}  // namespace

std::vector<uint16_t> AtlasCodes() {
  std::vector<uint16_t> codes;
  for (int c = 32; c <= 126; ++c) codes.push_back(static_cast<uint16_t>(c));
  for (int c = 161; c <= 223; ++c) codes.push_back(static_cast<uint16_t>(c));
  for (int code = 0x8140; code <= 0xEFFC; ++code)
    if (IsAtlasDoubleByteCode(static_cast<uint16_t>(code)))
      codes.push_back(static_cast<uint16_t>(code));
  return codes;
}

void RenderAtlasCellRange(uint8_t* cells, int first, int count, const AtlasGeometry& geometry,
                          const GlyphStyle& style) {
  static const std::vector<uint16_t> codes = AtlasCodes();  // in cell order
  const int w = geometry.cellWidth, h = geometry.cellHeight;
  const size_t plane = static_cast<size_t>(w) * h;
  std::vector<uint8_t> work(plane);
  auto it = std::lower_bound(codes.begin(), codes.end(), first,
                             [](uint16_t code, int cell) { return AtlasCellIndex(code) < cell; });
  for (; it != codes.end() && AtlasCellIndex(*it) < first + count; ++it) {
    uint8_t* cell = cells + static_cast<size_t>(AtlasCellIndex(*it) - first) * geometry.cellBytes;
    // A code the font lacks leaves its cell clear, which draws nothing.
    (void)RenderGlyphPlanes(style, *it, 0, cell, cell + plane, work.data(), w, h);
  }
}

void RenderAtlasCells(uint8_t* cells, const AtlasGeometry& geometry, const GlyphStyle& style,
                      bool showProgress) {
  for (int first = 0; first < kAtlasCellCount; first += kCellsPerBlock) {
    if (showProgress) ShowProgress(first, kAtlasCellCount);
    const int count = std::min(kCellsPerBlock, kAtlasCellCount - first);
    RenderAtlasCellRange(cells + static_cast<size_t>(first) * geometry.cellBytes, first, count,
                         geometry, style);
  }
  if (showProgress) ShowProgress(kAtlasCellCount, kAtlasCellCount);
}

bool WriteAtlasFile(const std::filesystem::path& path, const AtlasRecord& a) {
  platform::AtomicFileWriter writer(path);
  if (!writer.ok()) return false;
  std::array<uint8_t, kFontsetHeaderBytes> header;
  WriteFontsetHeader(a.geometry, a.fontName, header);
  if (!writer.Write(header.data(), header.size())) return false;
  std::vector<uint8_t> block(static_cast<size_t>(kCellsPerBlock) * a.geometry.cellBytes);
  for (int first = 0; first < kAtlasCellCount; first += kCellsPerBlock) {
    ShowProgress(first, kAtlasCellCount);
    const int count = std::min(kCellsPerBlock, kAtlasCellCount - first);
    RenderBlock(a, first, count, block.data());
    if (!writer.Write(block.data(), static_cast<size_t>(count) * a.geometry.cellBytes))
      return false;
  }
  ShowProgress(kAtlasCellCount, kAtlasCellCount);
  return writer.Commit();
}

void RenderAtlasInMemory(AtlasRecord* a) {
  a->built.assign(static_cast<size_t>(kAtlasCellCount) * a->geometry.cellBytes, 0);
  RenderAtlasCells(a->built.data(), a->geometry, a->style, true);
  a->cells = a->built.data();
  ForgetCellInk(a);
}

}  // namespace orvo
