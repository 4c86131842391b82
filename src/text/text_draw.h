#pragma once
// Text drawn from the glyph atlas into soft images, for the screens that
// write text of their own (names, captions, menus). Text is CP932. A pitch is
// the advance of a full-width character in pixels; a half-width character
// advances pitch / 2. Glyphs are ORed in as DrawAtlasGlyph does. Every
// routine is false only for an image that cannot be drawn into (paletted or
// malformed), and then draws nothing.
#include <cstdint>
#include <string_view>

#include "platform/render/soft_image.h"

namespace orvo {

// Glyph by glyph from (x, y); stops before a glyph whose advance would pass
// the image's right edge.
[[nodiscard]] bool DrawTextInto(platform::SoftImage& image, std::string_view text, int x, int y,
                                uint32_t colour, int pitch);
// The same in the message text colour (S messageColour).
[[nodiscard]] bool DrawTextInTextColour(platform::SoftImage& image, std::string_view text, int x,
                                        int y, int pitch);

// The text's visible width (tags excluded) centred in the image at row y.
// "[C rgb]" with three hexadecimal digits switches the colour (digit d gives
// d * 16 in its channel, alpha kept); any other "[...]" is skipped; a "["
// without its "]" is text. Nothing is drawn when the text is wider than the
// image; drawing stops before a glyph whose advance would pass the right edge.
[[nodiscard]] bool DrawCentredText(platform::SoftImage& image, std::string_view text, int y,
                                   int pitch, uint32_t colour);

// Each character rendered on demand at size * 4 / 5 and ORed in; a
// full-width space advances without drawing.
[[nodiscard]] bool DrawLargeText(platform::SoftImage& image, std::string_view text, int x, int y,
                                 uint32_t colour, int size, int pitch);

// The half-width units of the text's characters with its tags skipped (as
// DrawCentredText measures it).
int VisibleUnits(std::string_view text);

}  // namespace orvo
