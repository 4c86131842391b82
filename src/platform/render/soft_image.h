#pragma once
// Soft images: CPU-side pictures, the one form every picture takes before it
// is drawn. 32-bit pixels are 0xAARRGGBB words (bytes B, G, R, A in memory,
// the order of packed image entries) with straight (not premultiplied)
// alpha; rows run top to bottom without padding.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/render/pixel_buffer.h"

namespace orvo::platform {

inline constexpr int kMaxImageSide = 16384;
// Largest picture decoded or made: 64 Mpixels (256 MiB of 32-bit pixels).
inline constexpr size_t kMaxImagePixelBytes = size_t{256} << 20;

struct SoftImage {
  int width = 0;
  int height = 0;
  bool hasAlpha = true;  // false: alpha is treated as 255 when drawn
  PixelBuffer pixels;    // width * height; empty for paletted images
  // 8-bit palette images: one index a pixel and 256 ARGB entries.
  bool paletted = false;
  std::vector<uint8_t> indices;
  std::array<uint32_t, 256> palette{};

  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Soft-image handles as the engine uses them: non-negative integers, -1 for
// none. The table owns the images; DeleteSoftImage frees one. A freed slot is
// reused under a new handle, so a stale handle finds nothing (nullptr) rather
// than a newer image. Sizes run 1..kMaxImageSide on each side; anything else,
// or memory running out, gives -1. Main thread only.
[[nodiscard]] int CreateSoftImage(int width, int height, bool hasAlpha = true);  // pixels all 0
// Indices all 0; the palette starts as the grey ramp (entry i = grey i, opaque).
[[nodiscard]] int CreatePalettedSoftImage(int width, int height);
// Takes ownership; -1 on a bad size or when the pixel (or, for a paletted
// image, index) vector does not hold width * height entries.
[[nodiscard]] int AdoptSoftImage(SoftImage image);
SoftImage* GetSoftImage(int handle);  // nullptr for an unknown handle
void DeleteSoftImage(int handle);     // unknown handles are ignored

// Decodes a PNG, JPG or BMP file image into a 32-bit image (SDL2_image).
// hasAlpha is set when the file carries alpha or a transparent colour.
// False, with the reason in *error when given, for data that is not one of
// those three formats, is damaged, or has a side of 0 or above kMaxImageSide
// or more than kMaxImagePixelBytes of pixels (both checked from the header,
// before any memory is spent on pixels).
[[nodiscard]] bool DecodeImageFile(std::span<const uint8_t> fileBytes, SoftImage* out,
                                   std::string* error = nullptr);
// The size a picture file's header gives; false for data that is not a PNG,
// JPG or BMP file image. Reads nothing but the header.
[[nodiscard]] bool PeekImageSize(std::span<const uint8_t> fileBytes, int64_t* width,
                                 int64_t* height);
// "" when a picture of this size can be decoded, else why not
// ("30000 x 30000 pixels: larger than a picture can be (...)").
std::string ImageSizeProblem(int64_t width, int64_t height);
// Encodes an image as 32-bit PNG with its alpha (255 throughout for an image
// without alpha); paletted images are expanded. False for a malformed image.
[[nodiscard]] bool EncodePng(const SoftImage& image, std::vector<uint8_t>* out);
[[nodiscard]] bool WritePng(const SoftImage& image, const std::filesystem::path& path);

}  // namespace orvo::platform
