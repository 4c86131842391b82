#pragma once
// The storage of picture pixels. Two things make new pictures cheap:
// - a resize leaves new pixels uninitialised (they are always written in
//   full right after the picture is made: decoded, copied or filled), so no
//   buffer is cleared only to be overwritten;
// - large blocks (kLargePixelBlockBytes and up) are mapped with their pages
//   made present in one call, and a few freed ones are kept for the next
//   picture of about their size. Touching a fresh page one at a time costs a
//   fault each; a full frame is about 900 of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace orvo::platform {

inline constexpr size_t kLargePixelBlockBytes = size_t{1} << 20;
// Freed large blocks kept for reuse, at most this many bytes in all.
inline constexpr size_t kKeptPixelBlockBytes = size_t{24} << 20;

// Throws std::bad_alloc when memory runs out, as operator new does.
void* AllocatePixelBlock(size_t bytes);
void FreePixelBlock(void* block, size_t bytes);
// Makes the pages of memory about to be written in full present in one call
// (a window's framebuffer); a hint: nothing changes if the system refuses.
void PrefaultPixels(void* pixels, size_t bytes);
// Frees the kept blocks (tests; memory pressure).
void ReleaseKeptPixelBlocks();
size_t KeptPixelBlockBytes();
// False in sanitizer builds, where every block comes from operator new so
// that reads and writes past a picture's end are caught.
bool PixelBlocksMapped();

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocatePixelBlock(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { FreePixelBlock(p, n * sizeof(T)); }

  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const PixelAllocator<U>&) const noexcept {
    return true;
  }
};

using PixelBuffer = std::vector<uint32_t, PixelAllocator<uint32_t>>;

inline bool operator==(const PixelBuffer& a, const std::vector<uint32_t>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
inline std::vector<uint32_t> PixelsCopy(const PixelBuffer& pixels) {
  return {pixels.begin(), pixels.end()};
}
inline void AssignPixels(PixelBuffer* to, const std::vector<uint32_t>& from) {
  to->assign(from.begin(), from.end());
}

}  // namespace orvo::platform
