// The system text atlas is filled a glyph at a time on first use: the same
// pixels as rendering all 9264 at start-up, without the wait or the memory.
#include "text/system_text.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/fonts/fonts.h"
#include "text/atlas.h"
#include "text/atlas_internal.h"
#include "text/text_walk.h"

namespace orvo {
namespace {

constexpr int kSystemGlyphPixels = 16;  // 12 points
constexpr size_t kSlotBytes = kSystemGlyphSide * kSystemGlyphSide;

struct SystemTextRecord {
  int font = -2;                        // -2: not opened yet
  std::unique_ptr<uint8_t[]> coverage;  // kAtlasCellCount slots, filled on first use
  std::vector<bool> filled;
};

SystemTextRecord& SystemText() {
  static SystemTextRecord record;
  return record;
}

int GothicFont() {
  SystemTextRecord& s = SystemText();
  if (s.font == -2) s.font = platform::OpenFont(kGothic, false).font;
  return s.font;
}

// The character written white on black at (0, 0) of a canvas; coverage is
// each pixel's first byte.
void RenderCharacter(uint16_t code, int pixels, platform::SoftImage* canvas) {
  std::fill(canvas->pixels.begin(), canvas->pixels.end(), 0xFF000000u);
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  const std::string_view text =
      code < 0x100 ? std::string_view(bytes + 1, 1) : std::string_view(bytes, 2);
  platform::TextStyle style;
  style.font = GothicFont();
  style.size = pixels;
  (void)platform::DrawText(*canvas, 0, 0, text, style);
}

platform::SoftImage Canvas(int width, int height) {
  platform::SoftImage canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<size_t>(width) * height, 0);
  return canvas;
}

// The system atlas covers what the message atlas covers except single-byte
// codes above 126 that are not half-width katakana (they have no glyph).
const uint8_t* SystemGlyph(uint16_t code) {
  const int slot = AtlasCellIndex(code);
  if (slot < 0) return nullptr;
  SystemTextRecord& s = SystemText();
  if (!s.coverage) {
    s.coverage.reset(new uint8_t[kAtlasCellCount * kSlotBytes]);
    s.filled.assign(kAtlasCellCount, false);
  }
  uint8_t* glyph = s.coverage.get() + static_cast<size_t>(slot) * kSlotBytes;
  if (!s.filled[slot]) {
    static platform::SoftImage canvas = Canvas(kSystemGlyphSide, kSystemGlyphSide);
    RenderCharacter(code, kSystemGlyphPixels, &canvas);
    for (size_t i = 0; i < kSlotBytes; ++i) glyph[i] = static_cast<uint8_t>(canvas.pixels[i]);
    s.filled[slot] = true;
  }
  return glyph;
}

// Copies the covered pixels of a coverage bitmap into the image.
void CopyCoverage(platform::SoftImage& image, const uint8_t* coverage, int width, int height, int x,
                  int y, uint32_t colour) {
  for (int row = 0; row < height; ++row) {
    const int dy = y + row;
    if (dy < 0 || dy >= image.height) continue;
    for (int column = 0; column < width; ++column) {
      const int dx = x + column;
      const uint32_t v = coverage[row * width + column];
      if (v != 0 && dx >= 0 && dx < image.width) image.at(dx, dy) = (v * 0x01010101u) & colour;
    }
  }
}

}  // namespace

bool DrawSystemText(platform::SoftImage& image, std::string_view text, int x, int y,
                    uint32_t colour, int width) {
  if (!CanDrawInto(image)) return false;
  const int keep = width / 8 - 2;
  if (keep <= 0) return true;
  text = text.substr(0, static_cast<size_t>(keep));
  size_t pos = 0;
  TextChar c;
  for (int cell = 0; NextTextChar(text, &pos, &c); cell += c.units) {
    if (c.code < 32) continue;  // SystemGlyph answers only for codes it holds
    if (const uint8_t* glyph = SystemGlyph(c.code))
      CopyCoverage(image, glyph, kSystemGlyphSide, kSystemGlyphSide, x + 8 * cell, y, colour);
  }
  return true;
}

bool DrawFontText(platform::SoftImage& image, std::string_view text, int x, int y, int cell,
                  uint32_t colour, int pointSize) {
  if (!CanDrawInto(image)) return false;
  cell = std::clamp(cell, 1, kMaxLargeGlyphSize);
  const int pixels = platform::ClampGlyphSize(pointSize * 4 / 3);
  platform::SoftImage canvas = Canvas(cell + 12, cell + 20);
  std::vector<uint8_t> coverage(canvas.pixels.size());
  size_t pos = 0;
  TextChar c;
  for (int k = 0; NextTextChar(text, &pos, &c); k += c.units) {
    if (c.code < 32) continue;
    RenderCharacter(c.code, pixels, &canvas);
    for (size_t i = 0; i < coverage.size(); ++i)
      coverage[i] = static_cast<uint8_t>(canvas.pixels[i]);
    CopyCoverage(image, coverage.data(), canvas.width, canvas.height,
                 x + static_cast<int>(int64_t{cell} * k * 2 / 3), y, colour);
  }
  return true;
}

void ResetSystemText() {
  SystemTextRecord& s = SystemText();
  s.coverage.reset();
  s.filled.clear();
  s.font = -2;
}

}  // namespace orvo
