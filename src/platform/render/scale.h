#pragma once
// Scaling whole pictures of opaque pixels between buffers of any row
// stride, for showing the frame in a window of another size. The stretch of
// DrawImageStretched for opaque pictures (bilinear, pixel centres, edges
// repeated), without clipping or blending: every destination pixel is
// written, alpha bytes mixed like the others.
#include <cstddef>
#include <cstdint>

namespace orvo::platform {

// Strides count pixels from one row to the next. Nothing happens for an
// empty size or a null buffer. Main thread only (it shares the stretch's
// scratch rows).
void ScalePixels(const uint32_t* src, int srcWidth, int srcHeight, size_t srcStride, uint32_t* dst,
                 int dstWidth, int dstHeight, size_t dstStride);

}  // namespace orvo::platform
