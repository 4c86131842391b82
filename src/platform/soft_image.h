#pragma once
// Soft images: CPU-side pictures, the one form every picture takes before it
// is drawn. 32-bit pixels are 0xAARRGGBB words (bytes B, G, R, A in memory,
// the order of packed image entries); rows run top to bottom without padding.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace orvo::platform {

inline constexpr int kMaxImageSide = 16384;

struct SoftImage {
  int width = 0;
  int height = 0;
  bool hasAlpha = true;          // false: alpha is treated as 255 when drawn
  std::vector<uint32_t> pixels;  // width * height; empty for paletted images
  // 8-bit palette images: one index a pixel and 256 ARGB entries.
  bool paletted = false;
  std::vector<uint8_t> indices;
  std::array<uint32_t, 256> palette{};

  uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Soft-image handles as the engine uses them: small integers, -1 for none.
// The table owns the images; DeleteSoftImage frees one.
int CreateSoftImage(int width, int height, bool hasAlpha = true);  // -1 on a bad size
int CreatePalettedSoftImage(int width, int height);
int AdoptSoftImage(SoftImage image);  // takes ownership; -1 on a bad size
SoftImage* GetSoftImage(int handle);  // nullptr for an unknown handle
void DeleteSoftImage(int handle);

// Decodes a PNG, JPG or BMP file image into a 32-bit image (SDL2_image).
// False for data that is not a picture or exceeds kMaxImageSide.
bool DecodeImageFile(std::span<const uint8_t> fileBytes, SoftImage* out);
// Encodes a 32-bit image as PNG (alpha kept).
bool EncodePng(const SoftImage& image, std::vector<uint8_t>* out);
bool WritePng(const SoftImage& image, const std::filesystem::path& path);

}  // namespace orvo::platform
