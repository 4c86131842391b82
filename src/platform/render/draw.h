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
// entirely, or made invisible by parameter 0, still succeeds). A missing
// picture simply does not show, so callers may ignore that answer: draws are
// the one kind of result left without [[nodiscard]].
// Main thread only.
#include <cstdint>

#include "platform/render/soft_image.h"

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
[[nodiscard]] int MakeImageHandle(int softImageHandle);  // -1 when the soft image is unknown
// -1 for a bad size or a pixel vector that does not match it. Paletted images
// are expanded through their palette.
[[nodiscard]] int MakeImageHandleFrom(const SoftImage& image);
void DeleteImageHandle(int handle);
[[nodiscard]] bool ImageHandleSize(int handle, int* width, int* height);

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

// Rule images: a map of grey values 0..255, one per pixel, that decides
// where a picture drawn through it shows. Made from a soft image, which may
// then change or go: a paletted image gives each pixel's palette entry, a
// 32-bit one its colour; either way the value is the colour's luma
// (red * 77 + green * 150 + blue * 29 + 128) >> 8, which is the grey itself
// for grey pictures. Alpha plays no part. -1 when the soft image is unknown
// or malformed. Handles follow the rules of soft-image handles.
[[nodiscard]] int MakeRuleHandle(int softImageHandle);
[[nodiscard]] int MakeRuleHandleFrom(const SoftImage& image);
void DeleteRuleHandle(int handle);
[[nodiscard]] bool RuleHandleSize(int handle, int* width, int* height);

// Draws the picture at x, y through the rule: picture pixel (px, py) reads
// rule value r at (px * ruleWidth / width, py * ruleHeight / height), so a
// rule of another size is stretched over the picture (nearest pixel). With
// threshold t clamped to 0..255 and edge range n clamped to 1..255, the
// pixel's coverage is
//   c = 0                                        where r <= t
//   c = min(255, ((r - t) * 510 + n) / (2 * n))  where r > t ((r - t) * 255 / n, rounded)
// so the picture shows where the rule lies above the threshold, fading in
// over the n values above it; n = 1 is a hard edge. As t rises from 0 to 255
// the picture vanishes first where the rule is darkest. The coverage becomes
// the pixel's alpha (an opaque draw), or alpha * c / 255 rounded (a
// transparent one), and the pixel is then blended as by DrawImage with
// `transparent` set; in None mode a pixel is copied where that alpha is not 0.
// False for an unknown image or rule handle.
bool DrawImageThroughRule(int x, int y, int imageHandle, int ruleHandle, int threshold,
                          int edgeRange, bool transparent);

// Rotated and scaled about a centre: the picture's point (width / 2,
// height / 2) (integer halves) lands on (cx, cy); a picture offset (u, v)
// from that point lands at offset scale * (u cos a - v sin a, u sin a +
// v cos a), a clockwise turn on the screen for a positive angle a (radians).
// A negative scale turns it by half a turn more. Each frame pixel whose centre
// maps inside the picture is drawn with a bilinear sample taken as by
// DrawImageStretched (edge taps repeat, a transparent draw weights colours by
// alpha), so scale 1 at angle 0 draws exactly as DrawImage at (cx - width / 2,
// cy - height / 2), and quarter turns move pixels without filtering. A scale
// below 2^-20 in size (0 included), or a scale or angle that is not finite,
// draws nothing. False only for an unknown handle.
bool DrawImageRotated(int cx, int cy, double scale, double angle, int handle, bool transparent);

// Deformed onto four points given as the picture's top-left, top-right,
// bottom-right and bottom-left corners (the outer corners of its edge
// pixels). Drawn as two triangles, each mapped affinely: top-left, top-right,
// bottom-left, and top-right, bottom-right, bottom-left. A frame pixel
// belongs to a triangle when its centre lies inside it or on its top or left
// edge (walking the triangle clockwise on the screen: an edge that runs up,
// or runs right when level), so triangles sharing an edge never both draw a
// pixel, and the rectangle (x, y), (x + width, y), (x + width, y + height),
// (x, y + height) draws exactly as DrawImage at (x, y). Samples as
// DrawImageRotated. A flat triangle draws nothing; where the two triangles
// of a self-crossing quad overlap, the picture is drawn twice. False only
// for an unknown handle.
bool DrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int handle,
                   bool transparent);

// Screen captures. The frame rectangle starting at (x, y) of the target's
// size is copied into it, as opaque pixels; the parts of the rectangle that
// lie outside the frame become opaque black. Any coordinates are safe.
// False for an unknown handle or a paletted soft image.
[[nodiscard]] bool CaptureFrame(int softImageHandle, int x, int y);
[[nodiscard]] bool CaptureFrameIntoImage(int imageHandle, int x, int y);
// New captures of width x height: a soft image without alpha, or an image
// handle. -1 for a bad size or when memory runs out.
[[nodiscard]] int CaptureFrameSoftImage(int x, int y, int width, int height);
[[nodiscard]] int CaptureFrameImage(int x, int y, int width, int height);

}  // namespace orvo::platform
