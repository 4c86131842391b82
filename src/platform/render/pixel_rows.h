#pragma once
// Plain copies and fills of pixel rows, by the loops measured fastest for
// frame-sized work on x86-64: a string move or store (rep movsq / rep stosq,
// which write whole lines without reading them first) for copies and fills,
// glibc's memcpy for blocks of several rows, and a wide loop where every
// alpha byte must be set on the way.
#include <cstddef>
#include <cstdint>

namespace orvo::platform {

void CopyPixels(uint32_t* dst, const uint32_t* src, size_t count);
// Copies with every alpha byte made 255.
void CopyPixelsOpaque(uint32_t* dst, const uint32_t* src, size_t count);
void FillPixels(uint32_t* dst, uint32_t value, size_t count);

}  // namespace orvo::platform
