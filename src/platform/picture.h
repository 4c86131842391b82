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
// For the few operations that refill a handle's pixels (screen captures).
Picture* FindMutablePicture(int handle);
// Adds a picture whose pixels match its size; -1 when the table is full.
int AddPicture(Picture picture);

// False when the frame's pixel vector no longer matches its size (someone
// resized it by hand); draws then leave it alone.
bool FrameIntact();

// The current blend settings for a draw of `picture`.
SpanOp CurrentSpanOp(const Picture& picture, bool transparent);

}  // namespace orvo::platform
