#pragma once
// Between the layout, the tags and the reveal of the message page.
#include <cstdint>
#include <string_view>

#include "text/message.h"

namespace orvo::layout {

// A normal glyph at (x, y) revealed at `speed` (0..255, 255 instant).
void PlaceGlyph(uint16_t code, uint32_t colour, int32_t x, int speed, int32_t y);
// A glyph of pixel size `size`, shown with the glyph before it.
void PlaceLargeGlyph(uint16_t code, uint32_t colour, int32_t x, int size, int32_t y, bool ruby);
// A control item; null when the page is full.
PageItem* AppendControl(int32_t code, int32_t counter);
// "[~text]": the ruby over the characters that follow.
void PlaceRuby(std::string_view tagText);
// The text between "[" and "]".
void RunTag(std::string_view tagText);

}  // namespace orvo::layout

namespace orvo {

// The reveal total a page starts from: 0 for instant text or while
// skipping, else 255.
int32_t PageStartTotal();

}  // namespace orvo
