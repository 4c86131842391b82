#pragma once
// Image handles and drawing into the frame. An image handle is a drawable
// made from a soft image; our compositor keeps its own copy of the pixels so
// that the soft image may change or go without affecting what was made.
// Drawing uses the current blend mode, blend parameter (0..255) and draw
// brightness (per channel 0..255, 255 = unchanged), as the engine sets them.
#include <cstdint>

#include "platform/soft_image.h"

namespace orvo::platform {

namespace BlendMode {
enum : int {
  None = 0,   // copy; a transparent draw still skips alpha 0 pixels
  Alpha = 1,  // source over, source alpha x parameter / 255
  Add = 2,    // destination + source x alpha x parameter
  Sub = 3,    // destination - source x alpha x parameter
};
}

int MakeImageHandle(int softImageHandle);  // -1 when the soft image is unknown
int MakeImageHandleFrom(const SoftImage& image);
void DeleteImageHandle(int handle);
bool ImageHandleSize(int handle, int* width, int* height);

// The frame all drawing goes into: a 32-bit image of the game size.
void SetFrameSize(int width, int height);
SoftImage& Frame();

void SetDrawBlend(int mode, int parameter);
void SetDrawBrightness(int red, int green, int blue);
// `transparent`: use the image's alpha; otherwise it is drawn opaque.
void DrawImage(int x, int y, int handle, bool transparent);
void DrawImageRect(int x, int y, int srcX, int srcY, int width, int height, int handle,
                   bool transparent);
// Stretched to the rectangle x1,y1 (inclusive) .. x2,y2 (exclusive), bilinear.
void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);
// Filled rectangle x1,y1 (inclusive) .. x2,y2 (exclusive); colour 0xAARRGGBB
// (alpha of the colour is ignored; the blend parameter applies).
void DrawFilledRect(int x1, int y1, int x2, int y2, uint32_t colour);

}  // namespace orvo::platform
