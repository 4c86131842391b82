// Screen captures: copies of a frame rectangle into soft images and image
// handles.
#include <algorithm>
#include <iterator>
#include <new>

#include "platform/render/draw.h"
#include "platform/render/picture.h"
#include "platform/render/pixel_rows.h"

namespace orvo::platform {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// The part of a capture rectangle at (x, y) that lies inside the frame, as
// frame coordinates; empty (left == right) when none of it does.
struct Inside {
  int64_t left = 0, right = 0, top = 0, bottom = 0;
};

Inside InsideOfFrame(int64_t x, int64_t y, int width, int height) {
  const SoftImage& frame = Frame();
  Inside in;
  if (!FrameIntact()) return in;
  in.left = std::max<int64_t>(x, 0);
  in.right = std::min<int64_t>(x + width, frame.width);
  in.top = std::max<int64_t>(y, 0);
  in.bottom = std::min<int64_t>(y + height, frame.height);
  if (in.left >= in.right || in.top >= in.bottom) in = Inside();
  return in;
}

// The capture in order, row by row: `black(n)` for n pixels outside the
// frame, `copy(src, n)` for n frame pixels starting at src.
template <typename Black, typename Copy>
void WalkFrameRect(int64_t x, int64_t y, int width, int height, Black black, Copy copy) {
  const Inside in = InsideOfFrame(x, y, width, height);
  const SoftImage& frame = Frame();
  if (in.left == in.right) {
    black(static_cast<size_t>(width) * height);
    return;
  }
  black(static_cast<size_t>(in.top - y) * width);
  if (in.left == x && in.right == x + width && width == frame.width) {
    // Whole frame rows, end to end in both: one copy.
    copy(&frame.pixels[static_cast<size_t>(in.top) * frame.width],
         static_cast<size_t>(in.bottom - in.top) * width);
    black(static_cast<size_t>(y + height - in.bottom) * width);
    return;
  }
  for (int64_t row = in.top; row < in.bottom; ++row) {
    black(static_cast<size_t>(in.left - x));
    copy(&frame.pixels[static_cast<size_t>(row) * frame.width + in.left],
         static_cast<size_t>(in.right - in.left));
    black(static_cast<size_t>(x + width - in.right));
  }
  black(static_cast<size_t>(y + height - in.bottom) * width);
}

// Fills width x height pixels (rows of `width`) with the frame rectangle at
// (x, y), made opaque; what lies outside the frame becomes opaque black.
void CopyFrameRect(int64_t x, int64_t y, int width, int height, uint32_t* out) {
  WalkFrameRect(
      x, y, width, height,
      [&](size_t n) {
        FillPixels(out, kBlack, n);
        out += n;
      },
      [&](const uint32_t* src, size_t n) {
        CopyPixelsOpaque(out, src, n);
        out += n;
      });
}

// Frame pixels read with their alpha made 255, so that a new vector is
// filled from them in one pass rather than cleared and then overwritten.
class OpaqueReader {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = uint32_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const uint32_t*;
  using reference = uint32_t;

  explicit OpaqueReader(const uint32_t* at) : at_(at) {}
  uint32_t operator*() const { return *at_ | kBlack; }
  uint32_t operator[](difference_type n) const { return at_[n] | kBlack; }
  OpaqueReader& operator++() {
    ++at_;
    return *this;
  }
  OpaqueReader operator++(int) { return OpaqueReader(at_++); }
  OpaqueReader& operator--() {
    --at_;
    return *this;
  }
  OpaqueReader operator--(int) { return OpaqueReader(at_--); }
  OpaqueReader& operator+=(difference_type n) {
    at_ += n;
    return *this;
  }
  OpaqueReader& operator-=(difference_type n) {
    at_ -= n;
    return *this;
  }
  OpaqueReader operator+(difference_type n) const { return OpaqueReader(at_ + n); }
  OpaqueReader operator-(difference_type n) const { return OpaqueReader(at_ - n); }
  difference_type operator-(const OpaqueReader& other) const { return at_ - other.at_; }
  auto operator<=>(const OpaqueReader&) const = default;

 private:
  const uint32_t* at_;
};

bool ValidSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

}  // namespace

bool CaptureFrame(int softImageHandle, int x, int y) {
  SoftImage* image = GetSoftImage(softImageHandle);
  if (!image || image->paletted) return false;
  if (image->pixels.size() != static_cast<size_t>(image->width) * image->height) return false;
  CopyFrameRect(x, y, image->width, image->height, image->pixels.data());
  return true;
}

bool CaptureFrameIntoImage(int imageHandle, int x, int y) {
  Picture* picture = FindMutablePicture(imageHandle);
  if (!picture) return false;
  CopyFrameRect(x, y, picture->width, picture->height, picture->pixels.data());
  picture->opaque = true;
  IndexAlphaRuns(picture);
  return true;
}

int CaptureFrameSoftImage(int x, int y, int width, int height) {
  if (!ValidSize(width, height)) return -1;
  SoftImage image;
  image.width = width;
  image.height = height;
  image.hasAlpha = false;
  try {
    PixelBuffer& out = image.pixels;
    out.reserve(static_cast<size_t>(width) * height);
    WalkFrameRect(
        x, y, width, height, [&](size_t n) { out.insert(out.end(), n, kBlack); },
        [&](const uint32_t* src, size_t n) {
          out.insert(out.end(), OpaqueReader(src), OpaqueReader(src + n));
        });
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return AdoptSoftImage(std::move(image));
}

int CaptureFrameImage(int x, int y, int width, int height) {
  if (!ValidSize(width, height)) return -1;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.opaque = true;
  try {
    picture.pixels.resize(static_cast<size_t>(width) * height);  // left uncleared
  } catch (const std::bad_alloc&) {
    return -1;
  }
  CopyFrameRect(x, y, width, height, picture.pixels.data());
  return AddPicture(std::move(picture));
}

}  // namespace orvo::platform
