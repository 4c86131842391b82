#pragma once
// What an image handle holds, shared by the draw shapes.
#include <cstdint>
#include <vector>

#include "platform/compositor.h"

namespace orvo::platform {

struct Picture {
  int width = 0;
  int height = 0;
  bool opaque = false;           // every alpha is 255
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, straight alpha, width * height
};

const Picture* FindPicture(int handle);  // nullptr for an unknown handle

// False when the frame's pixel vector no longer matches its size (someone
// resized it by hand); draws then leave it alone.
bool FrameIntact();

// The current blend settings for a draw of `picture`.
SpanOp CurrentSpanOp(const Picture& picture, bool transparent);

}  // namespace orvo::platform
