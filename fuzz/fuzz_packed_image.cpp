// Packed-image decoding of arbitrary entries. Whatever decodes must have the
// size its header gives, and small pictures must survive the encoder: packing
// the decoded pixels and decoding again gives them back exactly.
#include <cstdlib>
#include <span>

#include "archive/packed_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvo::platform::SoftImage image;
  std::string error;
  // A lower cap than the engine's keeps each run small.
  if (!orvo::DecodePackedImage(std::span<const uint8_t>(data, size), &image, &error,
                               size_t{16} << 20))
    return 0;
  if (image.width < 1 || image.height < 1) std::abort();
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) std::abort();
  if (image.pixels.size() > 16384) return 0;
  std::vector<uint8_t> packed;
  if (!orvo::EncodePackedImage(image, &packed, &error, {0, -1})) std::abort();
  orvo::platform::SoftImage again;
  if (!orvo::DecodePackedImage(packed, &again, &error)) std::abort();
  if (again.pixels != image.pixels || again.width != image.width) std::abort();
  return 0;
}
