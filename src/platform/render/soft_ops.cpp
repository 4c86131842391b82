/*
 * Pixel operations between soft images: alpha blends, a masked mix, a grey copy, rectangle copies,
 * fills and outlines. The overloads taking references do the work, and those taking handles look
 * the images up and forward to them. Work starts with a check that storage matches the stated
 * size, then the area is limited to what the images share, and rows are processed from the top.
 * False means an image was missing or unsuitable; an area that falls wholly outside still counts
 * as success.
 */
#include "platform/render/soft_ops.h"
#include "platform/render/clip.h"
#include "platform/render/pixel_rows.h"

#include <algorithm>
#include <optional>

namespace orvo::platform {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// Every public operation checks this before touching pixels, because the loops index straight into
// the vectors. Only the storage that the paletted flag selects is measured.
bool Intact(const SoftImage& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  size_t count = static_cast<size_t>(image.width) * image.height;
  return image.paletted ? image.indices.size() == count : image.pixels.size() == count;
}

// Source pixel as the operations read it (see soft_ops.h).
uint32_t Read(const SoftImage& image, int x, int y) {
  size_t i = static_cast<size_t>(y) * image.width + x;
  if (image.paletted) return image.palette[image.indices[i]] | kOpaque;
  uint32_t p = image.pixels[i];
  return image.hasAlpha ? p : p | kOpaque;
}

// A source that is also the destination is read from a copy taken first.
const SoftImage& Unaliased(const SoftImage& dst, const SoftImage& src,
                           std::optional<SoftImage>* copy) {
  // Sameness is judged by address. The caller owns the optional, so the returned reference lasts
  // as long as the caller's local; for two different images it stays empty and nothing is copied.
  if (&dst != &src) return src;
  copy->emplace(src);
  return **copy;
}

// Where source pixels land in the destination after clipping to both; the
// rectangle is given in source pixels. In 64 bits, so nothing overflows.
struct Overlap {
  int srcX, srcY, dstX, dstY, width, height;
};

// Each axis is clipped separately, moving the source start and the landing point together. A
// 10-pixel-wide source placed at x = -3 on a wide enough destination gives srcX 3, dstX 0 and
// width 7. With no overlap, *out is left unset.
bool Clip(int64_t srcX, int64_t srcY, int64_t width, int64_t height, int64_t x, int64_t y,
          const SoftImage& src, const SoftImage& dst, Overlap* out) {
  ClipAxis(x, srcX, width, src.width, dst.width);
  ClipAxis(y, srcY, height, src.height, dst.height);
  if (width <= 0 || height <= 0) return false;
  *out = {static_cast<int>(srcX), static_cast<int>(srcY),  static_cast<int>(x),
          static_cast<int>(y),    static_cast<int>(width), static_cast<int>(height)};
  return true;
}

// Mixes the lowest `bytes` channels: 3 leaves the alpha of `old` alone, 4 mixes it too. The
// weights add up to 255 but the division is by 256, rounding down: 100 and 200 at a = 128 give
// 38300 / 256 = 149, and 255 at full weight gives 254. A weight of 0 would still turn 200 into
// 199, so both callers skip it.
uint32_t Mix(uint32_t old, uint32_t add, uint32_t a, int bytes) {
  uint32_t out = old;
  for (int c = 0; c < bytes; ++c) {
    uint32_t o = old >> (8 * c) & 0xFF;
    uint32_t n = add >> (8 * c) & 0xFF;
    uint32_t v = ((255 - a) * o + n * a) / 256;
    out = (out & ~(0xFFu << (8 * c))) | v << (8 * c);
  }
  return out;
}

template <bool KeepMaxAlpha>
bool Blend(SoftImage& dst, const SoftImage& srcIn, int x, int y) {
  // A paletted destination is refused, since a mixed colour has no index to be stored as.
  if (!Intact(dst) || !Intact(srcIn) || dst.paletted) return false;
  std::optional<SoftImage> copy;
  const SoftImage& src = Unaliased(dst, srcIn, &copy);
  Overlap o;
  if (!Clip(0, 0, src.width, src.height, x, y, src, dst, &o)) return true;
  for (int row = 0; row < o.height; ++row) {
    for (int col = 0; col < o.width; ++col) {
      uint32_t s = Read(src, o.srcX + col, o.srcY + row);
      uint32_t a = s >> 24;
      if (a == 0) continue;
      uint32_t& d = dst.at(o.dstX + col, o.dstY + row);
      uint32_t alpha = d >> 24;
      // The destination keeps its alpha unless KeepMaxAlpha is set, which raises it to the
      // source's when that is larger: 64 under 200 becomes 200, while 200 under 64 stays 200.
      if constexpr (KeepMaxAlpha) alpha = std::max(alpha, a);
      d = (Mix(d, s, a, 3) & 0xFFFFFFu) | alpha << 24;
    }
  }
  return true;
}

// Runs op only when both handles are found. Equal handles give the same object, so the address
// test in Unaliased still notices an image drawn onto itself.
template <typename Op>
bool WithHandles(int dst, int src, Op op) {
  SoftImage* d = GetSoftImage(dst);
  const SoftImage* s = GetSoftImage(src);
  return d && s && op(*d, *s);
}

// The rectangle's corners put in order and clipped to the image, in 64 bits.
struct Box {
  int64_t left, top, right, bottom;  // right and bottom exclusive, unclipped
};

// Corners may come in either order. As the right edge is exclusive, x values 10 and 5 cover
// columns 5 to 9.
Box Order(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

void Put(SoftImage& image, int64_t left, int64_t top, int64_t right, int64_t bottom,
         uint32_t value) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, image.width);
  bottom = std::min<int64_t>(bottom, image.height);
  // Must come before the subtraction below, which would wrap to a huge size_t for an empty span.
  // An empty height needs no test, as the loop then never runs.
  if (left >= right) return;
  const auto width = static_cast<size_t>(right - left);
  for (int64_t y = top; y < bottom; ++y) {
    size_t start = static_cast<size_t>(y) * image.width + static_cast<size_t>(left);
    if (image.paletted) {
      // For a paletted image the value is an index, and only its low byte is kept.
      std::fill_n(&image.indices[start], width, static_cast<uint8_t>(value));
    } else {
      FillPixels(&image.pixels[start], value, width);
    }
  }
}

}  // namespace

bool BlendOnto(SoftImage& dst, const SoftImage& src, int x, int y) {
  return Blend<false>(dst, src, x, y);
}

bool BlendOntoKeepAlpha(SoftImage& dst, const SoftImage& src, int x, int y) {
  return Blend<true>(dst, src, x, y);
}

// Both images are aligned at their top left corners and the common area is converted. No copy is
// needed when they are the same image, because each pixel depends only on itself. With `unchanged`
// set, the images are still checked but nothing is written.
bool GreyCopy(SoftImage& dst, const SoftImage& src, bool unchanged) {
  if (!Intact(dst) || !Intact(src) || dst.paletted) return false;
  if (unchanged) return true;
  int width = std::min(dst.width, src.width);
  int height = std::min(dst.height, src.height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t s = Read(src, x, y);
      // A plain average, rounded down: channels 10, 20 and 60 give 30, stored as 0x1E1E1E under
      // the destination's own alpha.
      uint32_t grey = ((s & 0xFF) + (s >> 8 & 0xFF) + (s >> 16 & 0xFF)) / 3;
      uint32_t& d = dst.at(x, y);
      d = (d & kOpaque) | grey * 0x010101u;
    }
  }
  return true;
}

bool BlendThroughMask(SoftImage& dst, const SoftImage& srcIn, const SoftImage& mask) {
  if (!Intact(dst) || !Intact(srcIn) || !Intact(mask) || dst.paletted) return false;
  std::optional<SoftImage> copy;
  const SoftImage& src = Unaliased(dst, srcIn, &copy);
  // The mask is read before any pixel it shares with the destination changes.
  int width = std::min({dst.width, src.width, mask.width});
  int height = std::min({dst.height, src.height, mask.height});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      size_t i = static_cast<size_t>(y) * mask.width + x;
      // The weight is the raw index of a paletted mask, not its palette colour, or the lowest byte
      // of a 32-bit one. If the mask is also the destination, i is the very pixel written below,
      // so reading m first is enough.
      uint32_t m = mask.paletted ? mask.indices[i] : mask.pixels[i] & 0xFF;
      if (m == 0) continue;
      uint32_t& d = dst.at(x, y);
      // All four channels are mixed, so the source's alpha acts as a value here and not as a
      // weight.
      d = Mix(d, Read(src, x, y), m, 4);
    }
  }
  return true;
}

bool CopySoftImage(SoftImage& dst, const SoftImage& src, int x, int y) {
  return CopySoftImageRect(dst, src, 0, 0, src.width, src.height, x, y);
}

bool CopySoftImageRect(SoftImage& dst, const SoftImage& srcIn, int srcX, int srcY, int width,
                       int height, int x, int y) {
  // Indices can be expanded to colours, but 32-bit pixels cannot go into a paletted destination.
  if (!Intact(dst) || !Intact(srcIn) || (dst.paletted && !srcIn.paletted)) return false;
  std::optional<SoftImage> copy;
  const SoftImage& src = Unaliased(dst, srcIn, &copy);
  Overlap o;
  if (!Clip(srcX, srcY, width, height, x, y, src, dst, &o)) return true;
  const auto count = static_cast<size_t>(o.width);
  for (int row = 0; row < o.height; ++row) {
    const size_t from = static_cast<size_t>(o.srcY + row) * src.width + o.srcX;
    const size_t to = static_cast<size_t>(o.dstY + row) * dst.width + o.dstX;
    // The check above ensures the source is paletted here too. Only indices are copied; the
    // destination keeps its own palette, so colours may differ from the source's.
    if (dst.paletted) {
      std::copy_n(&src.indices[from], count, &dst.indices[to]);
    } else if (!src.paletted) {
      // 32-bit rows as they are, or with alpha 255 from a source without it.
      if (src.hasAlpha) {
        CopyPixels(&dst.pixels[to], &src.pixels[from], count);
      } else {
        CopyPixelsOpaque(&dst.pixels[to], &src.pixels[from], count);
      }
    } else {
      for (int col = 0; col < o.width; ++col) {
        dst.pixels[to + col] = Read(src, o.srcX + col, o.srcY + row);
      }
    }
  }
  return true;
}

bool FillSoftImageRect(SoftImage& dst, int x1, int y1, int x2, int y2, uint32_t value) {
  if (!Intact(dst)) return false;
  Box b = Order(x1, y1, x2, y2);
  Put(dst, b.left, b.top, b.right, b.bottom, value);
  return true;
}

// Draws four strips one pixel thick just inside the box. Corners (2, 3) and (6, 8) give rows 3 and
// 7 and columns 2 and 5. Clipping happens per strip in Put, so an edge outside the image is not
// drawn rather than moved to the border.
bool OutlineSoftImageRect(SoftImage& dst, int x1, int y1, int x2, int y2, uint32_t value) {
  if (!Intact(dst)) return false;
  Box b = Order(x1, y1, x2, y2);
  // Without this test, a box of no height would still get a line from the `top + 1` strip.
  if (b.left >= b.right || b.top >= b.bottom) return true;
  Put(dst, b.left, b.top, b.right, b.top + 1, value);
  Put(dst, b.left, b.bottom - 1, b.right, b.bottom, value);
  Put(dst, b.left, b.top, b.left + 1, b.bottom, value);
  Put(dst, b.right - 1, b.top, b.right, b.bottom, value);
  return true;
}

// The lambda passes references, so overload resolution picks the SoftImage version and not this
// one again.
bool BlendOnto(int dst, int src, int x, int y) {
  return WithHandles(dst, src,
                     [&](SoftImage& d, const SoftImage& s) { return BlendOnto(d, s, x, y); });
}

bool BlendOntoKeepAlpha(int dst, int src, int x, int y) {
  return WithHandles(
      dst, src, [&](SoftImage& d, const SoftImage& s) { return BlendOntoKeepAlpha(d, s, x, y); });
}

bool GreyCopy(int dst, int src, bool unchanged) {
  return WithHandles(dst, src,
                     [&](SoftImage& d, const SoftImage& s) { return GreyCopy(d, s, unchanged); });
}

// The mask is looked up separately because WithHandles takes two handles; an unknown mask gives
// false before the others are looked up.
bool BlendThroughMask(int dst, int src, int mask) {
  const SoftImage* m = GetSoftImage(mask);
  return m && WithHandles(dst, src, [&](SoftImage& d, const SoftImage& s) {
           return BlendThroughMask(d, s, *m);
         });
}

bool CopySoftImage(int dst, int src, int x, int y) {
  return WithHandles(dst, src,
                     [&](SoftImage& d, const SoftImage& s) { return CopySoftImage(d, s, x, y); });
}

bool CopySoftImageRect(int dst, int src, int srcX, int srcY, int width, int height, int x, int y) {
  return WithHandles(dst, src, [&](SoftImage& d, const SoftImage& s) {
    return CopySoftImageRect(d, s, srcX, srcY, width, height, x, y);
  });
}

bool FillSoftImageRect(int dst, int x1, int y1, int x2, int y2, uint32_t value) {
  SoftImage* d = GetSoftImage(dst);
  return d && FillSoftImageRect(*d, x1, y1, x2, y2, value);
}

bool OutlineSoftImageRect(int dst, int x1, int y1, int x2, int y2, uint32_t value) {
  SoftImage* d = GetSoftImage(dst);
  return d && OutlineSoftImageRect(*d, x1, y1, x2, y2, value);
}

}  // namespace orvo::platform
