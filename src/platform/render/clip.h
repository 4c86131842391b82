#pragma once
// Clipping of one axis of a copy from a source picture into a destination,
// in 64 bits so that no coordinate from outside overflows.
#include <algorithm>
#include <cstdint>

namespace orvo::platform {

// `dst` and `src` are the start positions of the copy in the destination
// and the source, `len` its length; all three move so that the copy lies
// inside [0, srcLimit) and [0, dstLimit). A length of 0 or less is empty.
inline void ClipAxis(int64_t& dst, int64_t& src, int64_t& len, int64_t srcLimit, int64_t dstLimit) {
  if (src < 0) {
    dst -= src;
    len += src;
    src = 0;
  }
  len = std::min(len, srcLimit - src);
  if (dst < 0) {
    src -= dst;
    len += dst;
    dst = 0;
  }
  len = std::min(len, dstLimit - dst);
}

}  // namespace orvo::platform
