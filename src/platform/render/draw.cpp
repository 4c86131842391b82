/*
 * Keeps the drawable pictures, the frame and the current blend settings, and draws pictures and
 * filled rectangles into the frame. A soft image is checked, expanded to 32-bit pixels and stored
 * under a handle. A draw looks that picture up, clips its rectangle, resolves the blend settings
 * into a blender and passes rows of pixels to it. Clearing is deferred through a flag shared by
 * the drawing functions, so whatever touches the frame's pixels must settle it first or replace
 * them all.
 */
#include "platform/render/draw.h"
#include "platform/render/clip.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/render/handle_table.h"
#include "platform/render/picture.h"
#include "platform/render/pixel_rows.h"

namespace orvo::platform {
namespace {

// The setters clamp each value as they store it, so draws use these fields without checking them
// again.
struct DrawState {
  int mode = BlendMode::Alpha;
  int parameter = 255;
  int red = 255;
  int green = 255;
  int blue = 255;
};

DrawState drawState;

HandleTable<Picture>& Pictures() {
  static HandleTable<Picture> table;
  return table;
}

// Bounding both sides also bounds their product, which lets a pixel count be held in an int when
// whole rows are blended as one span.
bool ValidSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

SoftImage& FrameImage() {
  // Built on first use, so drawing works at the default size even when SetFrameSize was never
  // called.
  static SoftImage frame = [] {
    SoftImage f;
    f.width = 640;
    f.height = 480;
    f.hasAlpha = false;
    f.pixels.assign(static_cast<size_t>(f.width) * f.height, 0xFF000000u);
    return f;
  }();
  return frame;
}

// ClearFrame only marks the frame; the black fill happens when anything next
// reads or draws on it, and not at all when that draw replaces every pixel
// (the opaque background of nearly every scene).
bool clearPending = false;

// Fills by the pixel vector's own length rather than width times height, so it stays within the
// buffer even when the two disagree.
void SettleFrame() {
  if (!clearPending) return;
  clearPending = false;
  SoftImage& frame = FrameImage();
  FillPixels(frame.pixels.data(), 0xFF000000u, frame.pixels.size());
}

// A rectangle of source pixels and where it lands in the frame, after
// clipping to both. Computed in 64 bits so that no coordinate overflows.
struct Placement {
  int dstX = 0;
  int dstY = 0;
  int srcX = 0;
  int srcY = 0;
  int width = 0;
  int height = 0;
};

// Returns false when nothing is left to draw, leaving *out untouched. For example, a 100-wide
// picture at x = -10 on a 640-wide frame comes out as dstX 0, srcX 10, width 90.
bool Place(int64_t x, int64_t y, int64_t srcX, int64_t srcY, int64_t width, int64_t height,
           int imageWidth, int imageHeight, Placement* out) {
  if (!FrameIntact()) return false;
  const SoftImage& frame = FrameImage();
  ClipAxis(x, srcX, width, imageWidth, frame.width);
  ClipAxis(y, srcY, height, imageHeight, frame.height);
  // Past this test every value lies within the frame or the image, so the narrowing casts below
  // lose nothing.
  if (width <= 0 || height <= 0) return false;
  *out = {static_cast<int>(x),    static_cast<int>(y),     static_cast<int>(srcX),
          static_cast<int>(srcY), static_cast<int>(width), static_cast<int>(height)};
  return true;
}

}  // namespace

const Picture* FindPicture(int handle) { return Pictures().Get(handle); }

Picture* FindMutablePicture(int handle) { return Pictures().Get(handle); }

// The caller must have set the size, pixels and opaque flag already; the alpha runs are indexed
// here, before the picture is moved into the table.
int AddPicture(Picture picture) {
  IndexAlphaRuns(&picture);
  return Pictures().Add(std::make_unique<Picture>(std::move(picture)));
}

// Frame() hands out a mutable image, so its size and pixels can be changed separately from
// outside. The side check is needed besides the count: a width and height of -1 multiply to 1 in
// size_t and would match a one-pixel vector.
bool FrameIntact() {
  const SoftImage& frame = FrameImage();
  return frame.pixels.size() == static_cast<size_t>(frame.width) * frame.height &&
         ValidSize(frame.width, frame.height);
}

// Reads the settings at the moment of the call, so a later change of blend or brightness affects
// only later draws.
SpanOp CurrentSpanOp(const Picture& picture, bool transparent) {
  SpanOp op;
  op.mode = drawState.mode;
  op.parameter = drawState.parameter;
  op.red = drawState.red;
  op.green = drawState.green;
  op.blue = drawState.blue;
  op.useAlpha = transparent;
  op.sourceOpaque = picture.opaque;
  return op;
}

int MakeImageHandle(int softImageHandle) {
  const SoftImage* image = GetSoftImage(softImageHandle);
  return image ? MakeImageHandleFrom(*image) : -1;
}

int MakeImageHandleFrom(const SoftImage& image) {
  if (!ValidSize(image.width, image.height)) return -1;
  size_t count = static_cast<size_t>(image.width) * image.height;
  // The loops below run to count without looking at the vectors' lengths, so a mismatch has to be
  // refused here.
  if (image.paletted ? image.indices.size() != count : image.pixels.size() != count) return -1;
  auto picture = std::make_unique<Picture>();
  picture->width = image.width;
  picture->height = image.height;
  try {
    picture->pixels.resize(count);  // left uncleared: every pixel is written below
  } catch (const std::bad_alloc&) {
    return -1;
  }
  uint32_t* out = picture->pixels.data();
  // Soft images without alpha (and paletted ones) draw with alpha 255.
  bool opaque = !image.hasAlpha || image.paletted;
  if (image.paletted) {
    for (size_t i = 0; i < count; ++i) out[i] = image.palette[image.indices[i]] | 0xFF000000u;
  } else if (opaque) {
    CopyPixelsOpaque(out, image.pixels.data(), count);
  } else {
    CopyPixels(out, image.pixels.data(), count);
    // No early way out: backgrounds, which come with an alpha channel, are
    // opaque throughout, and a loop without one runs in vector steps.
    uint32_t all = ~0u;
    // A bit survives only if every pixel has it: a single alpha of 0xFE leaves 0xFE in the top
    // byte and the picture counts as not opaque.
    for (size_t i = 0; i < count; ++i) all &= out[i];
    opaque = (all >> 24) == 0xFF;
  }
  picture->opaque = opaque;
  IndexAlphaRuns(picture.get());
  return Pictures().Add(std::move(picture));
}

void DeleteImageHandle(int handle) { Pictures().Remove(handle); }

bool ImageHandleSize(int handle, int* width, int* height) {
  const Picture* picture = FindPicture(handle);
  if (!picture) return false;
  if (width) *width = picture->width;
  if (height) *height = picture->height;
  return true;
}

void SetFrameSize(int width, int height) {
  if (!ValidSize(width, height)) return;
  SoftImage& frame = FrameImage();
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  // The assign above has already written the black, so a pending clear would only repeat it.
  clearPending = false;
}

// A reference kept across ClearFrame still shows the old pixels until something settles the frame,
// so call this again after a clear.
SoftImage& Frame() {
  SettleFrame();
  return FrameImage();
}

void ClearFrame() {
  clearPending = true;
  // Draws turn back from a damaged frame before they reach SettleFrame, so the fill is done at
  // once here.
  if (!FrameIntact()) SettleFrame();
}

void SetDrawBlend(int mode, int parameter) {
  if (mode != BlendMode::None && mode != BlendMode::Add && mode != BlendMode::Sub) {
    mode = BlendMode::Alpha;
  }
  drawState.mode = mode;
  drawState.parameter = std::clamp(parameter, 0, 255);
}

void SetDrawBrightness(int red, int green, int blue) {
  drawState.red = std::clamp(red, 0, 255);
  drawState.green = std::clamp(green, 0, 255);
  drawState.blue = std::clamp(blue, 0, 255);
}

bool DrawImage(int x, int y, int handle, bool transparent) {
  const Picture* picture = FindPicture(handle);
  if (!picture) return false;
  return DrawImageRect(x, y, 0, 0, picture->width, picture->height, handle, transparent);
}

bool DrawImageRect(int x, int y, int srcX, int srcY, int width, int height, int handle,
                   bool transparent) {
  const Picture* picture = FindPicture(handle);
  if (!picture) return false;
  Placement p;
  if (!Place(x, y, srcX, srcY, width, height, picture->width, picture->height, &p)) return true;
  PictureBlender blender = MakePictureBlender(CurrentSpanOp(*picture, transparent), *picture);
  if (!blender.any.kernel) return true;
  SoftImage& frame = FrameImage();
  // The placement is already clipped, so matching both sizes means it starts at 0, 0 and covers
  // the whole frame; the pending black would be overwritten unseen.
  if (blender.any.replaces && p.width == frame.width && p.height == frame.height) {
    clearPending = false;
  } else {
    SettleFrame();
  }
  // Whole rows of a picture the frame's width lie end to end in both: a
  // draw that needs no runs takes them as one span (of fewer than 2^28
  // pixels, as sides are at most 16384).
  if (!blender.useRuns && p.width == frame.width && p.width == picture->width) {
    BlendSpan(blender.any, &frame.at(0, p.dstY),
              &picture->pixels[static_cast<size_t>(p.srcY) * picture->width], p.width * p.height);
    return true;
  }
  for (int row = 0; row < p.height; ++row) {
    BlendPictureRow(blender, *picture, p.srcX, p.srcY + row, p.width,
                    &frame.at(p.dstX, p.dstY + row));
  }
  return true;
}

void DrawFilledRect(int x1, int y1, int x2, int y2, uint32_t colour) {
  if (!FrameIntact()) return;
  const SoftImage& frame = FrameImage();
  // Sorts the corners and clips in one step: x1 = 700, x2 = -20 on a 640-wide frame gives 0 to
  // 640. The differences taken later therefore cannot overflow.
  int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  int64_t right = std::min<int64_t>(std::max(x1, x2), frame.width);
  int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  int64_t bottom = std::min<int64_t>(std::max(y1, y2), frame.height);
  if (left >= right || top >= bottom) return;
  // Carries no pixels; it exists only to tell CurrentSpanOp that the source is opaque.
  Picture solid;
  solid.opaque = true;
  SpanBlender blender = MakeSpanBlender(CurrentSpanOp(solid, false));
  if (!blender.kernel) return;
  SettleFrame();
  int width = static_cast<int>(right - left);
  uint32_t source = colour | 0xFF000000u;
  if (blender.replaces) {
    // Every pixel becomes what the blend makes of the colour alone.
    uint32_t value = 0;
    // Blending one pixel is enough because the result does not depend on the frame. In None mode
    // with red brightness 128, colour 0xFF0000 gives 0xFF800000, which is then simply filled in.
    BlendSpan(blender, &value, &source, 1);
    // At full width left is 0 and the rows are contiguous, so a single fill covers them all.
    if (width == FrameImage().width) {
      FillPixels(&FrameImage().at(0, static_cast<int>(top)), value,
                 static_cast<size_t>(width) * static_cast<size_t>(bottom - top));
      return;
    }
    for (int64_t y = top; y < bottom; ++y) {
      FillPixels(&FrameImage().at(static_cast<int>(left), static_cast<int>(y)), value,
                 static_cast<size_t>(width));
    }
    return;
  }
  // Static so that its memory is reused between calls; the assign rewrites every element, as width
  // and colour may differ each time.
  static std::vector<uint32_t> row;
  row.assign(width, source);
  for (int64_t y = top; y < bottom; ++y) {
    BlendSpan(blender, &FrameImage().at(static_cast<int>(left), static_cast<int>(y)), row.data(),
              width);
  }
}

}  // namespace orvo::platform
