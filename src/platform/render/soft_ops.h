#pragma once
// Operations on soft images, for pictures the engine builds before they are
// drawn (set parts pasted onto a base, greyed pictures, panels). Their
// arithmetic is the engine's own and deliberately not the compositor's: the
// blends divide by 256, floored.
//
// A source pixel is read as a 32-bit 0xAARRGGBB value; a paletted source
// gives its palette entry and, like a source without alpha, alpha 255.
// Destinations are 32-bit images unless stated. Every operation clips to
// both images, takes any coordinates, and returns false (changing nothing)
// for an unknown handle, a destination it cannot write, or an image whose
// pixel vector does not match its size. Source and destination may be the
// same image. As with draws, a missing part simply does not show, so callers
// may ignore that answer (no [[nodiscard]]).
#include <cstdint>

#include "platform/render/soft_image.h"

namespace orvo::platform {

// Source pixel (sx, sy) over destination (x + sx, y + sy), with a its alpha:
// each colour byte = ((255 - a) * old + new * a) / 256; destination alpha
// unchanged. Pixels with a = 0 are left alone (the formula would take one
// from every colour byte there).
bool BlendOnto(SoftImage& dst, const SoftImage& src, int x, int y);
// As BlendOnto, and the destination alpha becomes max(old alpha, a).
bool BlendOntoKeepAlpha(SoftImage& dst, const SoftImage& src, int x, int y);
// Unless `unchanged` is set: each destination colour byte = (blue + green +
// red) / 3 of the source pixel at the same place; destination alpha kept.
bool GreyCopy(SoftImage& dst, const SoftImage& src, bool unchanged);
// Per pixel, m = the first byte of the mask (the blue byte of a 32-bit mask,
// the index of a paletted one); where m != 0, all four bytes of the
// destination = ((255 - m) * old + new * m) / 256 with new the source pixel.
// The three images are lined up at their top-left corners.
bool BlendThroughMask(SoftImage& dst, const SoftImage& src, const SoftImage& mask);
// Copies the source, or its rectangle (srcX, srcY, width, height), to (x, y)
// of the destination; the part of the rectangle inside the source lands
// where it would without clipping. Every byte is copied (alpha as read
// above). A paletted destination takes only a paletted source's indices.
bool CopySoftImage(SoftImage& dst, const SoftImage& src, int x, int y);
bool CopySoftImageRect(SoftImage& dst, const SoftImage& src, int srcX, int srcY, int width,
                       int height, int x, int y);
// The rectangle x1, y1 (inclusive) .. x2, y2 (exclusive), corners in any
// order: filled, or only its edge pixels set (a one-pixel frame whose clipped
// parts are simply not drawn). A paletted destination takes value & 0xFF.
bool FillSoftImageRect(SoftImage& dst, int x1, int y1, int x2, int y2, uint32_t value);
bool OutlineSoftImageRect(SoftImage& dst, int x1, int y1, int x2, int y2, uint32_t value);

// The same by soft-image handle.
bool BlendOnto(int dst, int src, int x, int y);
bool BlendOntoKeepAlpha(int dst, int src, int x, int y);
bool GreyCopy(int dst, int src, bool unchanged);
bool BlendThroughMask(int dst, int src, int mask);
bool CopySoftImage(int dst, int src, int x, int y);
bool CopySoftImageRect(int dst, int src, int srcX, int srcY, int width, int height, int x, int y);
bool FillSoftImageRect(int dst, int x1, int y1, int x2, int y2, uint32_t value);
bool OutlineSoftImageRect(int dst, int x1, int y1, int x2, int y2, uint32_t value);

}  // namespace orvo::platform
