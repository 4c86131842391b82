#pragma once
// The packed image format of image-archive entries: decoder and encoder.
//
// Entry layout (little-endian):
//
//   offset  size  field
//   0       2     not read (the encoder writes zero)
//   2       1     flags: 0x40 a run-length stage follows the first stage,
//                        0x80 a per-channel delta stage follows
//   3       1     bytes per pixel: 4
//   4       u32   packed data size P
//   8       u32   size of the first stage's output (when flag 0x40 is set)
//   12      u16   width
//   14      u16   height
//   16      P     packed data
//
// Decoding runs the stages in this order:
//  1. LZ with flag bytes: one flag byte governs the next 8 items, bit 7 first.
//     Bit 0: one literal byte. Bit 1: byte b1, then
//       b1 < 0x80, b1 & 3 = 3   (b1 >> 2) + 9 literal bytes (9..40)
//       b1 < 0x80 otherwise     back-reference, distance (b1 >> 2) + 1 (1..32),
//                               length (b1 & 3) + 2 (2..4)
//       b1 = 10xxxxxx, b2       distance ((b1 & 0x3F) << 4) + (b2 >> 4) + 1
//                               (1..1024), length (b2 & 15) + 3 (3..18)
//       b1 = 11xxxxxx, b2, b3   distance ((b1 & 0x3F) << 8) + b2 + 1 (1..16384),
//                               length b3 + 3 (3..255), or 256, 1024, 4096 for
//                               b3 = 0xFD, 0xFE, 0xFF
//     A back-reference copies byte by byte, so it may overlap its own output.
//     The output limit (the stage-one size with 0x40, else the pixel bytes)
//     is checked only between items, so the last item may pass it.
//  2. Run-length (0x40), producing exactly width × height × 4 bytes: control
//     byte c; c < 0x80: c + 1 literal bytes; c ≥ 0x80: byte n, count
//     ((c & 0x1F) << 8) + n + 1, unit ((c >> 5) & 3) + 1 bytes, one value of
//     unit bytes written count times. Items are clipped to the output.
//  3. Delta (0x80): per byte channel (B, G, R, A), over the pixels in order,
//     each byte += the previous decoded byte of its channel (starting at 0).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/render/soft_image.h"

namespace orvo {

inline constexpr size_t kPackedHeaderSize = 16;
inline constexpr uint8_t kPackedRunLength = 0x40;
inline constexpr uint8_t kPackedDelta = 0x80;
// Largest picture the decoder accepts: 64 Mpixels (256 MiB of pixels); each
// side at most platform::kMaxImageSide.
inline constexpr size_t kMaxPackedImageBytes = size_t{256} << 20;

struct PackedImageInfo {
  uint8_t flags = 0;
  uint8_t bytesPerPixel = 0;
  uint32_t packedSize = 0;
  uint32_t stageOneSize = 0;
  int width = 0;
  int height = 0;
};

// Header fields; false when fewer than 16 bytes are given.
[[nodiscard]] bool ReadPackedImageInfo(std::span<const uint8_t> entry, PackedImageInfo* info);

// Decodes a whole entry into a 32-bit image with alpha. False with *error
// for anything but 4 bytes per pixel, a side outside 1..16384, more than
// `maxBytes` of pixels, packed data that ends early or lies outside the
// entry, a back-reference to before the start, or a stage-one size no packed
// data of that length can produce. Never reads outside `entry`.
[[nodiscard]] bool DecodePackedImage(std::span<const uint8_t> entry, platform::SoftImage* out,
                                     std::string* error, size_t maxBytes = kMaxPackedImageBytes);

struct PackedImageOptions {
  // 0: one quick pass per stage choice; 1: default; 2: thorough. Higher
  // effort searches longer match chains; the output always decodes exactly.
  int effort = 1;
  // -1: choose per picture (every combination of the optional stages is
  // tried quickly, the smallest is encoded in earnest); else the flag byte
  // to use (0, 0x40, 0x80 or 0xC0).
  int flags = -1;
};

// Encodes a 32-bit image (1 ≤ sides ≤ 16384; paletted images are refused).
[[nodiscard]] bool EncodePackedImage(const platform::SoftImage& image, std::vector<uint8_t>* out,
                                     std::string* error, const PackedImageOptions& options = {});

}  // namespace orvo
