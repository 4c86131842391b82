#pragma once
// Image handles and drawing into the frame. An image handle is a drawable
// made from a soft image; our compositor keeps its own copy of the pixels so
// that the soft image may change or go without affecting what was made.
// Drawing uses the current blend mode, blend parameter (0..255) and draw
// brightness (per channel 0..255, 255 = unchanged), as the engine sets them.
//
// Per colour channel, with s the image byte, d the frame byte and /255
// rounded to nearest:
//   s' = s * brightness / 255
//   a  = alpha * parameter / 255 for a transparent draw, parameter otherwise
//   None   out = s'; a transparent draw skips pixels of alpha 0; no parameter
//   Alpha  out = (s' * a + d * (255 - a)) / 255
//   Add    out = min(255, d + s' * a / 255)
//   Sub    out = max(0, d - s' * a / 255)
// A transparent draw uses the image's alpha; an opaque one, or an image made
// from a soft image without alpha, counts every alpha as 255. The frame is
// what is shown: it stays opaque (every pixel's alpha is 255).
//
// Every draw clips to the frame and to its image; any coordinates are safe.
// Draws return false only for an unknown image handle (a draw clipped away
// entirely, or made invisible by parameter 0, still succeeds).
// Main thread only.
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

// Handles follow the rules of soft-image handles (soft_image.h).
int MakeImageHandle(int softImageHandle);  // -1 when the soft image is unknown
// -1 for a bad size or a pixel vector that does not match it. Paletted images
// are expanded through their palette.
int MakeImageHandleFrom(const SoftImage& image);
void DeleteImageHandle(int handle);
bool ImageHandleSize(int handle, int* width, int* height);

// The frame all drawing goes into: a 32-bit opaque image of the game size
// (640 x 480 until set). Setting a size clears the frame to black; a bad size
// leaves it as it is.
void SetFrameSize(int width, int height);
SoftImage& Frame();
void ClearFrame();  // opaque black

// An unknown mode draws as Alpha; parameter and brightness clamp to 0..255.
void SetDrawBlend(int mode, int parameter);
void SetDrawBrightness(int red, int green, int blue);
// `transparent`: use the image's alpha; otherwise it is drawn opaque.
bool DrawImage(int x, int y, int handle, bool transparent);
// The source rectangle is clipped to the image: the part inside it lands
// where it would without clipping.
bool DrawImageRect(int x, int y, int srcX, int srcY, int width, int height, int handle,
                   bool transparent);
// Stretched to the rectangle x1,y1 (inclusive) .. x2,y2 (exclusive), bilinear:
// each frame pixel samples the image at its centre's position, taps beyond
// the edges repeat the edge pixels, and a transparent draw interpolates
// colours weighted by alpha (so fully transparent pixels lend no colour). The
// sample is rounded to 8 bits a channel, then blended as by DrawImage. A
// rectangle the image's size draws exactly as DrawImage; x2 < x1 (or y2 < y1)
// mirrors the picture within the rectangle between them; an empty one draws
// nothing.
bool DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);
// Filled rectangle x1,y1 (inclusive) .. x2,y2 (exclusive), corners in any
// order; colour 0xAARRGGBB (alpha of the colour is ignored). Drawn as an
// opaque image of that colour would be: blend mode, parameter and brightness
// apply.
void DrawFilledRect(int x1, int y1, int x2, int y2, uint32_t colour);

}  // namespace orvo::platform
