#pragma once
// Which vector loops the render files may build. SSE2 is the x86-64 baseline;
// AVX2 loops are compiled per function (ORVO_TARGET_AVX2) and chosen at run
// time by ActiveSimdLevel(), so the binary still runs without AVX2.
#if defined(__SSE2__)
#include <emmintrin.h>
#define ORVO_SSE2 1
#endif
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVO_AVX2 1
#define ORVO_TARGET_AVX2 __attribute__((target("avx2")))
#endif
