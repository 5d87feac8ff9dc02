#include "PixelBuffer.h"

#include <cstdlib>

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace tovrell {

namespace {

// Rounded up to whole huge pages: the last one is only backed by a huge
// page when all of it belongs to the buffer.
std::size_t HugePagesFor(std::size_t bytes) {
  return (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
}

}  // namespace

void* AllocatePixelMemory(std::size_t bytes) {
#ifndef _WIN32
  if (bytes >= HugePageBytes) {
    if (bytes > std::size_t(-1) - HugePageBytes) throw std::bad_alloc();
    const std::size_t length = HugePagesFor(bytes);
    void* memory = std::aligned_alloc(HugePageBytes, length);
    if (!memory) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no huge pages the buffer works the same.
    ::madvise(memory, length, MADV_HUGEPAGE);
#endif
    return memory;
  }
#endif
  return ::operator new(bytes);
}

void FreePixelMemory(void* memory, std::size_t bytes) noexcept {
#ifndef _WIN32
  if (bytes >= HugePageBytes) return std::free(memory);
#else
  (void)bytes;
#endif
  ::operator delete(memory);
}

}  // namespace tovrell
