#include "platform/render/pixel_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace orvo::platform {
namespace {

// Linux 5.14 and later; older kernels refuse it and the pages fault in as
// they are first written.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

struct KeptBlock {
  void* block = nullptr;
  size_t mappedBytes = 0;
};

struct PixelBlocks {
  std::mutex lock;
  std::unordered_map<void*, size_t> live;  // large block -> its mapped size
  std::vector<KeptBlock> kept;             // oldest first
  size_t keptBytes = 0;
};

PixelBlocks& Blocks() {
  static PixelBlocks* blocks = new PixelBlocks;  // outlives every static picture
  return *blocks;
}

size_t PageRounded(size_t bytes) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// The smallest kept block that holds `bytes` without wasting more than a
// quarter of it; kept.size() when there is none.
size_t FindKept(const PixelBlocks& b, size_t bytes) {
  size_t best = b.kept.size();
  for (size_t i = 0; i < b.kept.size(); ++i) {
    const size_t size = b.kept[i].mappedBytes;
    if (size < bytes || size - bytes > bytes / 4) continue;
    if (best == b.kept.size() || size < b.kept[best].mappedBytes) best = i;
  }
  return best;
}

void DropOldestKept(PixelBlocks& b) {
  munmap(b.kept.front().block, b.kept.front().mappedBytes);
  b.keptBytes -= b.kept.front().mappedBytes;
  b.kept.erase(b.kept.begin());
}

// Under AddressSanitizer every block comes from operator new, so that a
// read or write past a picture's end is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define ORVO_PIXEL_BLOCKS_MAPPED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVO_PIXEL_BLOCKS_MAPPED 0
#endif
#endif
#ifndef ORVO_PIXEL_BLOCKS_MAPPED
#define ORVO_PIXEL_BLOCKS_MAPPED 1
#endif

bool MappedBlock(size_t bytes) {
  return ORVO_PIXEL_BLOCKS_MAPPED && bytes >= kLargePixelBlockBytes;
}

}  // namespace

void* AllocatePixelBlock(size_t bytes) {
  if (!MappedBlock(bytes)) return ::operator new(bytes);
  const size_t mapped = PageRounded(bytes);
  PixelBlocks& b = Blocks();
  std::lock_guard<std::mutex> hold(b.lock);
  void* block = nullptr;
  const size_t found = FindKept(b, mapped);
  size_t size = mapped;
  if (found < b.kept.size()) {
    block = b.kept[found].block;
    size = b.kept[found].mappedBytes;
    b.keptBytes -= size;
    b.kept.erase(b.kept.begin() + static_cast<std::ptrdiff_t>(found));
  } else {
    block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    PrefaultPixels(block, mapped);
  }
  try {
    b.live.emplace(block, size);
  } catch (...) {
    munmap(block, size);
    throw;
  }
  return block;
}

void FreePixelBlock(void* block, size_t bytes) {
  if (!block) return;
  if (!MappedBlock(bytes)) {
    ::operator delete(block);
    return;
  }
  PixelBlocks& b = Blocks();
  std::lock_guard<std::mutex> hold(b.lock);
  const auto it = b.live.find(block);
  if (it == b.live.end()) return;  // not ours: never happens with PixelAllocator
  const size_t size = it->second;
  b.live.erase(it);
  if (size > kKeptPixelBlockBytes) {
    munmap(block, size);
    return;
  }
  while (b.keptBytes + size > kKeptPixelBlockBytes) DropOldestKept(b);
  try {
    b.kept.push_back({block, size});
    b.keptBytes += size;
  } catch (...) {
    munmap(block, size);
  }
}

void PrefaultPixels(void* pixels, size_t bytes) {
  if (!pixels || bytes == 0) return;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(pixels) / page * page;
  const uintptr_t end = reinterpret_cast<uintptr_t>(pixels) + bytes;
  (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

void ReleaseKeptPixelBlocks() {
  PixelBlocks& b = Blocks();
  std::lock_guard<std::mutex> hold(b.lock);
  while (!b.kept.empty()) DropOldestKept(b);
}

bool PixelBlocksMapped() { return ORVO_PIXEL_BLOCKS_MAPPED != 0; }

size_t KeptPixelBlockBytes() {
  PixelBlocks& b = Blocks();
  std::lock_guard<std::mutex> hold(b.lock);
  return b.keptBytes;
}

}  // namespace orvo::platform
