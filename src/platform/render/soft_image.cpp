/*
 * Creates soft images and keeps them in one table shared by the whole program, reached through
 * integer handles. Each creating function refuses a bad size first, builds the image under a
 * unique_ptr, and passes it to the table last, so a failed attempt never takes up a handle.
 */
#include "platform/render/soft_image.h"

#include <memory>
#include <new>

#include "platform/render/handle_table.h"

namespace orvo::platform {
namespace {

HandleTable<SoftImage>& SoftImages() {
  static HandleTable<SoftImage> table;
  return table;
}

bool ValidSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

size_t PixelCount(const SoftImage& image) {
  return static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

int Add(std::unique_ptr<SoftImage> image) { return SoftImages().Add(std::move(image)); }

}  // namespace

int CreateSoftImage(int width, int height, bool hasAlpha) {
  if (!ValidSize(width, height)) return -1;
  auto image = std::make_unique<SoftImage>();
  image->width = width;
  image->height = height;
  image->hasAlpha = hasAlpha;
  // Running out of memory for the pixels becomes -1; the half-built image is freed by its
  // unique_ptr.
  try {
    image->pixels.assign(PixelCount(*image), 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return Add(std::move(image));
}

int CreatePalettedSoftImage(int width, int height) {
  if (!ValidSize(width, height)) return -1;
  auto image = std::make_unique<SoftImage>();
  image->width = width;
  image->height = height;
  image->hasAlpha = false;
  image->paletted = true;
  // Multiplying by 0x010101 repeats i in all three colour bytes: entry 0x80 becomes 0xFF808080.
  for (uint32_t i = 0; i < image->palette.size(); ++i)
    image->palette[i] = 0xFF000000u | i * 0x010101u;
  try {
    image->indices.assign(PixelCount(*image), 0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return Add(std::move(image));
}

int AdoptSoftImage(SoftImage image) {
  if (!ValidSize(image.width, image.height)) return -1;
  size_t count = PixelCount(image);
  // Only the storage in use is measured, since at() and the pixel loops index by width and height
  // without checking.
  if (image.paletted ? image.indices.size() != count : image.pixels.size() != count) return -1;
  return Add(std::make_unique<SoftImage>(std::move(image)));
}

SoftImage* GetSoftImage(int handle) { return SoftImages().Get(handle); }

void DeleteSoftImage(int handle) { SoftImages().Remove(handle); }

}  // namespace orvo::platform
