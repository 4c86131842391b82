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
// "[~text]": the ruby over the characters that follow (`following`, the
// rest of the line after the tag).
void PlaceRuby(std::string_view tagText, std::string_view following);
// The text between "[" and "]", and the rest of the line after it.
void RunTag(std::string_view tagText, std::string_view following);

}  // namespace orvo::layout

namespace orvo {

// The reveal total a page starts from: 0 for instant text or while
// skipping, else 255.
int32_t PageStartTotal();

// The scene events of the page (background, face, sprites, name) that the
// reveal has not reached, run in page order; every event item not reached is
// spent after it, so the reveal passes over it (a page finished or closed
// early). Voices, sounds and manpu effects are of their moment and stay
// unplayed.
void RunPendingSceneEvents();
// Every event item of the page spent unrun (text shown as it was, whose
// scene is restored by other means).
void SpendPageEvents();

}  // namespace orvo
