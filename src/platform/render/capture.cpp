// Screen captures: copies of a frame rectangle into soft images and image
// handles.
#include <algorithm>
#include <new>

#include "platform/render/draw.h"
#include "platform/render/picture.h"

namespace orvo::platform {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// Fills width x height pixels (rows of `width`) with the frame rectangle at
// (x, y), made opaque; what lies outside the frame becomes opaque black.
void CopyFrameRect(int64_t x, int64_t y, int width, int height, uint32_t* out) {
  const SoftImage& frame = Frame();
  int64_t left = 0, right = 0, top = 0, bottom = 0;  // the part inside the frame
  if (FrameIntact()) {
    left = std::max<int64_t>(x, 0);
    right = std::min<int64_t>(x + width, frame.width);
    top = std::max<int64_t>(y, 0);
    bottom = std::min<int64_t>(y + height, frame.height);
  }
  if (left >= right || top >= bottom) {
    std::fill(out, out + static_cast<size_t>(width) * height, kBlack);
    return;
  }
  for (int64_t row = 0; row < height; ++row) {
    uint32_t* dst = out + static_cast<size_t>(row) * width;
    int64_t frameRow = y + row;
    if (frameRow < top || frameRow >= bottom) {
      std::fill(dst, dst + width, kBlack);
      continue;
    }
    std::fill(dst, dst + (left - x), kBlack);
    std::fill(dst + (right - x), dst + width, kBlack);
    const uint32_t* src = &frame.pixels[static_cast<size_t>(frameRow) * frame.width + left];
    uint32_t* inside = dst + (left - x);
    for (int64_t i = 0; i < right - left; ++i) inside[i] = src[i] | kBlack;
  }
}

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
  int handle = CreateSoftImage(width, height, false);
  // A fresh image without a palette: the capture cannot fail.
  if (handle >= 0) (void)CaptureFrame(handle, x, y);
  return handle;
}

int CaptureFrameImage(int x, int y, int width, int height) {
  if (!ValidSize(width, height)) return -1;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.opaque = true;
  try {
    picture.pixels.resize(static_cast<size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  CopyFrameRect(x, y, width, height, picture.pixels.data());
  return AddPicture(std::move(picture));
}

}  // namespace orvo::platform
