/*
 * Copies and fills runs of 32-bit pixels, choosing the method by run length and processor. A plain
 * copy goes through a loop, a string move or memcpy as it gets longer; the copy that forces alpha
 * to 255 uses AVX2 where the processor has it; a fill uses string stores. Builds without ORVO_AVX2
 * fall back to memcpy, a loop and std::fill, with the same pixels as result. Source and
 * destination must not overlap.
 */
#include "platform/render/pixel_rows.h"

#include <algorithm>
#include <cstring>

#include "platform/render/compositor.h"

#include "platform/render/simd.h"

#if ORVO_AVX2
#define ORVO_X86_STRINGS 1  // rep movsq / stosq
#endif

namespace orvo::platform {
namespace {

// Beyond a few rows, one memcpy of the block beats row-sized string moves;
// below a few dozen pixels the string move's start-up costs more than a loop.
constexpr size_t kBlockPixels = 1 << 16;
constexpr size_t kShortPixels = 64;

#if ORVO_X86_STRINGS
void MoveQuads(uint32_t* dst, const uint32_t* src, size_t count) {
  size_t quads = count / 2;
  asm volatile("rep movsq" : "+D"(dst), "+S"(src), "+c"(quads) : : "memory");
  // The string move has advanced both pointers, so they now stand at the odd pixel: for 5 pixels,
  // 2 quads move 4 and this copies the fifth.
  if (count & 1) *dst = *src;
}

void StoreQuads(uint32_t* dst, uint32_t value, size_t count) {
  size_t quads = count / 2;
  const uint64_t pair = static_cast<uint64_t>(value) << 32 | value;
  asm volatile("rep stosq" : "+D"(dst), "+c"(quads) : "a"(pair) : "memory");
  if (count & 1) *dst = value;
}

// The stores are aligned to 32 bytes: a split store costs two.
ORVO_TARGET_AVX2 void CopyOpaqueAvx2(uint32_t* dst, const uint32_t* src, size_t count) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  size_t i = 0;
  // Runs until dst is aligned, as the aligned stores below require: an address ending in 0x14
  // takes 3 pixels. Short runs may end here.
  for (; i < count && (reinterpret_cast<uintptr_t>(dst + i) & 31) != 0; ++i) {
    dst[i] = src[i] | 0xFF000000u;
  }
  for (; i + 16 <= count; i += 16) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(a, opaque));
    _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i + 8), _mm256_or_si256(b, opaque));
  }
  for (; i < count; ++i) dst[i] = src[i] | 0xFF000000u;
}
#endif

}  // namespace

void CopyPixels(uint32_t* dst, const uint32_t* src, size_t count) {
#if ORVO_X86_STRINGS
  if (count < kShortPixels) {
    for (size_t i = 0; i < count; ++i) dst[i] = src[i];
    return;
  }
  if (count < kBlockPixels) {
    MoveQuads(dst, src, count);
    return;
  }
#endif
  std::memcpy(dst, src, count * sizeof(uint32_t));
}

void CopyPixelsOpaque(uint32_t* dst, const uint32_t* src, size_t count) {
#if ORVO_X86_STRINGS
  // Asked at run time, since the AVX2 function is compiled in even when the processor may lack it.
  if (CpuHasAvx2()) {
    CopyOpaqueAvx2(dst, src, count);
    return;
  }
#endif
  for (size_t i = 0; i < count; ++i) dst[i] = src[i] | 0xFF000000u;
}

void FillPixels(uint32_t* dst, uint32_t value, size_t count) {
#if ORVO_X86_STRINGS
  StoreQuads(dst, value, count);
#else
  std::fill(dst, dst + count, value);
#endif
}

}  // namespace orvo::platform
