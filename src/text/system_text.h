#pragma once
// The two plain text writers of the system screens and the developer panels:
// a 16 x 16 system text atlas drawn 8 pixels a half-width cell, and a writer
// that draws through the font at a given size. Both write (coverage *
// 0x01010101) AND colour into every pixel a glyph covers, so the coverage
// scales alpha too; other pixels are left alone. Text is CP932; both are
// false only for an image that cannot be drawn into.
#include <cstdint>
#include <string_view>

#include "platform/render/soft_image.h"

namespace orvo {

inline constexpr int kSystemGlyphSide = 16;

// The text cut to width / 8 - 2 bytes, the k-th half-width cell at x + 8k;
// characters outside the system atlas (controls, lead bytes 0xF0 and above,
// trail bytes outside 0x40..0xFC) are blank but keep their cells.
[[nodiscard]] bool DrawSystemText(platform::SoftImage& image, std::string_view text, int x, int y,
                                  uint32_t colour, int width);

// Each character drawn at `pointSize` points (4/3 pixel each) into a
// (cell + 12) x (cell + 20) box at x + cell * k * 2 / 3, k its first
// half-width cell.
[[nodiscard]] bool DrawFontText(platform::SoftImage& image, std::string_view text, int x, int y,
                                int cell, uint32_t colour, int pointSize);

// Forgets the glyphs drawn so far (start-up reset).
void ResetSystemText();

}  // namespace orvo
